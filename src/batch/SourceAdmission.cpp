#include "batch/SourceAdmission.h"

#include "log/Messages.h"
#include "log/SystemReason.h"

#include <cerrno>

bool ChangedAfterStart(const RunContext& run, const FileStatus& status) { return run.started < status.modified; }

bool AdmitSource(const RunContext& run, Logger& logger, const wxString& path, const FileStatus& status) {
  // FIFOs, sockets and devices are never opened: a FIFO would block the run.
  if (!status.isRegular) {
    logger.Report(Messages::kCannotOpenForReading, path, Messages::kReasonNotRegular);
    return false;
  }
  // Before the time check: a file left out for its time is a source all the same.
  if (run.sourceFiles != nullptr) {
    const std::lock_guard<std::mutex> hold(run.sourceFiles->mutex);
    run.sourceFiles->files.insert({status.identity.device, status.identity.inode});
  }
  if (ChangedAfterStart(run, status)) {
    logger.Report(Messages::kFileChanged, path, Messages::kReasonChangedAfterStart);
    return false;
  }
  return true;
}

void ReportUnreachable(Logger& logger, const Message& message, const wxString& path, const Failure& why) {
  logger.Report(why.error == ENAMETOOLONG ? Messages::kPathTooLong : message, path, SystemReason(why.error));
}
