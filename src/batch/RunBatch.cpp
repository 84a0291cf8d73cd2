#include "batch/RunBatch.h"

#include "batch/DirectoryWalk.h"
#include "batch/FileEntry.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

bool IdentityOf(const wxFileName& directory, FileIdentity& identity) {
  std::string native;
  FileStatus status;
  if (!ToNativePath(directory.GetPath(wxPATH_GET_VOLUME), native) || !GetFileStatus(native.c_str(), status))
    return false;
  identity = status.identity;
  return true;
}

void WalkDirectory(const RunContext& run, Logger& logger, const FileTime& runStart) {
  const BatchOptions& options = run.options;
  wxFileName source = options.source;
  wxFileName destination = options.destination;
  NormalizePath(source);
  NormalizePath(destination);
  logger.Report(Messages::kSourceDirectory, source.GetFullPath());
  logger.Report(Messages::kDestinationDirectory, destination.GetFullPath());
  logger.Info(wxEmptyString);

  COrderedWork work(logger, WorkerCount(options.workers));
  Walk walk{run, work, runStart, false, FileIdentity(), {}};
  walk.hasDestinationRoot = IdentityOf(destination, walk.destinationRoot);
  ListFiles(walk, source, destination);
  if (options.recursive) {
    FileIdentity root;
    if (IdentityOf(source, root)) walk.path.push_back(root);
    ListSubdirectories(walk, source, destination, 0);
  }
  work.Finish();
}

// A single file: -U leaves an up-to-date destination alone without a word.
void ProcessSingleFile(const RunContext& run, Logger& logger) {
  const BatchOptions& options = run.options;
  const Destination destination = LookAtDestination(options.destination.GetFullPath());
  SourceFile input;
  input.path = options.source.GetFullPath();
  FileStatus looked;
  if (options.update && destination.looked && ToNativePath(input.path, input.native) &&
      GetFileStatus(input.native.c_str(), looked) && IsUpToDate(looked, input.native, destination.status, true)) {
    logger.Report(Messages::kUpToDate, destination.path);
    return;
  }
  if (!CheckOverwrite(options, destination, logger)) return;
  if (!OpenSource(input.path, nullptr, input)) {
    logger.Report(Messages::kCannotOpenForReading, input.path, SourceOpenReason(errno));
    return;
  }
  EncryptOpenedFile(run, logger, input, destination);
}

}  // namespace

int WorkerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 0 ? static_cast<int>(processors) : 1;
}

void RunBatch(const RunContext& run, Logger& logger) {
  // The cut-off for the walk, at the file system's precision; the elapsed time comes from a
  // clock that no adjustment of the system time can turn back.
  const FileTime runStart = CurrentFileTime();
  const auto started = std::chrono::steady_clock::now();
  if (IsSingleFileSource(run.options.source)) {
    ProcessSingleFile(run, logger);
  } else {
    WalkDirectory(run, logger, runStart);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  logger.Info(SummaryLine(logger.Counts()));
  logger.Info(wxEmptyString);
  logger.Info(Messages::kClosingStart + wxString::Format(wxT("%lld"), static_cast<long long>(elapsed.count())) +
              Messages::kClosingEnd);
}
