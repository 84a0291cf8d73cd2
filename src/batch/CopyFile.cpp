#include "batch/CopyFile.h"

#include "coder/SourceChunks.h"
#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>

namespace {

// The outcome of copying the contents: 0 when the whole source is in place, else the errno of
// the failure, or kSourceChanged.
constexpr int kSourceChanged = -1;

int CopyContents(std::FILE* input, const FileStatus& opened, CAtomicFile& output) {
  char buffer[32 * 1024];
  CSourceChunks source(input, &opened);
  for (;;) {
    std::size_t got = 0;
    if (!source.Next(buffer, sizeof buffer, got)) return errno;
    if (got == 0) break;
    if (!output.Write(buffer, got)) return output.Error();
  }
  if (!IsUnchanged(input, opened)) return kSourceChanged;
  return output.Commit() ? 0 : output.Error();
}

}  // namespace

bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger, const OutputRules& rules) {
  SourceFile input;
  if (!OpenSource(source.GetFullPath(), nullptr, input)) {
    logger.Report(Messages::kCannotOpen, input.path, SourceOpenReason(errno));
    return false;
  }
  return CopyOpenedFile(input, LookAtDestination(destination.GetFullPath()), logger, rules);
}

bool CopyOpenedFile(SourceFile& source, const Destination& destination, Logger& logger, const OutputRules& rules,
                    COutputDirectory* outputDirectory) {
  if (destination.IsSourceItself(source.status)) {
    logger.Report(Messages::kSameFile, source.path, Messages::kReasonSameFile);
    return false;
  }
  if (!destination.named) {
    logger.Report(Messages::kCannotOpen, destination.path, SystemReason(EILSEQ));
    return false;
  }
  if (rules.dryRun) {
    logger.Report(Messages::kWouldCopy, source.path);
    return true;
  }
  const OutputPolicy policy = PolicyFor(rules, source.status, destination.absent, outputDirectory);
  CAtomicFile output;
  const bool created = output.Open(destination.native.c_str(), policy);
  const int error = created ? CopyContents(source.file.get(), source.status, output) : output.Error();
  source.file.reset();
  if (error == 0) {
    logger.Report(Messages::kCopied, source.path);
  } else if (error == EEXIST && !rules.replaceExisting) {
    // Another run wrote it since it was checked.
    logger.Report(Messages::kWillNotProcess, destination.path);
  } else if (!created) {
    logger.Report(Messages::kCannotOpen, destination.path, SystemReason(error));
  } else if (error == kSourceChanged) {
    logger.Report(Messages::kCannotCopy, source.path, Messages::kReasonChangedWhileRead);
  } else {
    logger.Report(Messages::kCannotCopy, source.path, SystemReason(error));
  }
  return error == 0;
}
