/*
 * Splits a whole path into directory and name, and keeps the directory in a member while the file
 * uses it.
 */
#include "support/PathFile.h"

#include "platform/NativePath.h"

#include <string>

Status CPathFile::Open(const char* destination, const OutputPolicy& policy) {
  std::string path;
  std::string name;
  SplitNativePath(destination, path, name);
  directory = std::make_unique<COutputDirectory>(path, false);
  return CAtomicFile::Open(*directory, name, policy);
}
