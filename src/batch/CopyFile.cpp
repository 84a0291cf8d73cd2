#include "batch/CopyFile.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>

namespace {

bool CopyContents(std::FILE* input, CAtomicFile& output) {
  char buffer[32 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, input);
    if (std::ferror(input)) return false;
    if (got == 0) return output.Commit();
    if (!output.Write(buffer, got)) return false;
    if (std::feof(input)) return output.Commit();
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
  // Whole chunks are read at once; a stream buffer would only copy them twice.
  std::setvbuf(input, nullptr, _IONBF, 0);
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
