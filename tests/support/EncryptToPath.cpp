/*
 * Lets tests name one path where the coder takes an open output directory and an entry's name.
 */
#include "support/EncryptToPath.h"

#include "platform/NativePath.h"
#include "platform/OutputDirectory.h"
#include "platform/SourceFile.h"

Status EncryptToPath(CCoder& coder, CInputFile& input, const std::string& path, const OutputPolicy& policy) {
  std::string directory;
  std::string name;
  SplitNativePath(path, directory, name);
  COutputDirectory output(directory, false);
  return coder.EncryptFile(input, output, name, policy);
}

CInputFile OpenInput(const std::string& path) {
  FileStatus opened;
  Result<CInputFile> file = OpenSourceFile(path.c_str(), opened, nullptr);
  // The error is dropped here, so a caller can only test IsOpen().
  return file ? std::move(*file) : CInputFile();
}
