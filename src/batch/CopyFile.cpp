#include "batch/CopyFile.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// 0 when the whole source is in place, else the errno of the failure.
int CopyContents(std::FILE* input, CAtomicFile& output) {
  char buffer[32 * 1024];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, input);
    if (std::ferror(input)) return errno != 0 ? errno : EIO;
    if (got > 0 && !output.Write(buffer, got)) return output.Error();
    if (got == 0 || std::feof(input)) return output.Commit() ? 0 : output.Error();
  }
}

}  // namespace

bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger) {
  const wxString sourcePath = source.GetFullPath();
  const wxString destinationPath = destination.GetFullPath();
  std::string nativeSource;
  std::string nativeDestination;
  if (!ToNativePath(sourcePath, nativeSource)) {
    logger.Report(Messages::kCannotOpen, sourcePath, SystemReason(EILSEQ));
    return false;
  }
  std::FILE* input = OpenFile(nativeSource.c_str(), "rb");
  if (input == nullptr) {
    logger.Report(Messages::kCannotOpen, sourcePath, SystemReason(errno));
    return false;
  }
  // Whole chunks are read at once; a stream buffer would only copy them twice.
  std::setvbuf(input, nullptr, _IONBF, 0);
  const bool named = ToNativePath(destinationPath, nativeDestination);
  if (named && IsSameFile(nativeSource.c_str(), nativeDestination.c_str())) {
    logger.Report(Messages::kSameFile, sourcePath, Messages::kReasonSameFile);
    std::fclose(input);
    return false;
  }
  CAtomicFile output;
  if (!named || !output.Open(nativeDestination.c_str())) {
    logger.Report(Messages::kCannotOpen, destinationPath, SystemReason(named ? output.Error() : EILSEQ));
    std::fclose(input);
    return false;
  }
  const int error = CopyContents(input, output);
  if (error == 0) {
    logger.Report(Messages::kCopied, sourcePath);
  } else {
    logger.Report(Messages::kCannotCopy, sourcePath, SystemReason(error));
  }
  std::fclose(input);
  return error == 0;
}
