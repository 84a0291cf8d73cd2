#include "batch/CopyFile.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool CopyContents(std::FILE* input, CAtomicFile& output) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
    if (std::ferror(input)) return false;
    if (got == 0) return output.Commit();
    if (!output.Write(buffer.data(), got)) return false;
  }
}

}  // namespace

bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger) {
  const wxString sourcePath = source.GetFullPath();
  const wxString destinationPath = destination.GetFullPath();
  std::string nativeSource;
  std::string nativeDestination;
  std::FILE* input = nullptr;
  if (!ToNativePath(sourcePath, nativeSource) || (input = OpenFile(nativeSource.c_str(), "rb")) == nullptr) {
    logger.Error(wxT("Cannot open file: ") + sourcePath);
    return false;
  }
  const bool named = ToNativePath(destinationPath, nativeDestination);
  if (named && IsSameFile(nativeSource.c_str(), nativeDestination.c_str())) {
    logger.Error(wxT("Source and destination are the same file: ") + sourcePath);
    std::fclose(input);
    return false;
  }
  CAtomicFile output;
  if (!named || !output.Open(nativeDestination.c_str())) {
    logger.Error(wxT("Cannot open file: ") + destinationPath);
    std::fclose(input);
    return false;
  }
  const bool copied = CopyContents(input, output);
  if (copied) {
    logger.Info(wxT("Copied file: ") + sourcePath);
  } else {
    logger.Error(wxT("Cannot copy file: ") + sourcePath);
  }
  std::fclose(input);
  return copied;
}
