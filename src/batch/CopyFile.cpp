#include "batch/CopyFile.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The outcome of copying the contents: 0 when the whole source is in place, else the errno of
// the failure, or kSourceChanged.
constexpr int kSourceChanged = -1;

int CopyContents(std::FILE* input, const FileStatus& opened, CAtomicFile& output) {
  char buffer[32 * 1024];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, input);
    if (std::ferror(input)) return errno != 0 ? errno : EIO;
    if (got > 0 && !output.Write(buffer, got)) return output.Error();
    if (got == 0 || std::feof(input)) break;
  }
  if (!IsUnchanged(input, opened)) return kSourceChanged;
  return output.Commit() ? 0 : output.Error();
}

}  // namespace

bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger, const OutputRules& rules) {
  const wxString sourcePath = source.GetFullPath();
  const wxString destinationPath = destination.GetFullPath();
  std::string nativeSource;
  std::string nativeDestination;
  if (!ToNativePath(sourcePath, nativeSource)) {
    logger.Report(Messages::kCannotOpen, sourcePath, SystemReason(EILSEQ));
    return false;
  }
  FileStatus opened;
  std::FILE* input = OpenSourceFile(nativeSource.c_str(), opened);
  if (input == nullptr) {
    logger.Report(Messages::kCannotOpen, sourcePath,
                  SourceOpenReason(errno));
    return false;
  }
  const bool named = ToNativePath(destinationPath, nativeDestination);
  if (named && IsSameFile(nativeSource.c_str(), nativeDestination.c_str())) {
    logger.Report(Messages::kSameFile, sourcePath, Messages::kReasonSameFile);
    std::fclose(input);
    return false;
  }
  if (rules.dryRun) {
    std::fclose(input);
    if (named) logger.Report(Messages::kWouldCopy, sourcePath);
    if (!named) logger.Report(Messages::kCannotOpen, destinationPath, SystemReason(EILSEQ));
    return named;
  }
  const OutputPolicy policy = PolicyFor(rules, opened);
  CAtomicFile output;
  const bool created = named && output.Open(nativeDestination.c_str(), policy);
  const int error = !named ? EILSEQ : created ? CopyContents(input, opened, output) : output.Error();
  std::fclose(input);
  if (error == 0) {
    logger.Report(Messages::kCopied, sourcePath);
  } else if (error == EEXIST && !rules.replaceExisting) {
    // Another run wrote it since it was checked.
    logger.Report(Messages::kWillNotProcess, destinationPath);
  } else if (!created) {
    logger.Report(Messages::kCannotOpen, destinationPath, SystemReason(error));
  } else if (error == kSourceChanged) {
    logger.Report(Messages::kCannotCopy, sourcePath, Messages::kReasonChangedWhileRead);
  } else {
    logger.Report(Messages::kCannotCopy, sourcePath, SystemReason(error));
  }
  return error == 0;
}
