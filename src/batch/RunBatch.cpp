#include "batch/RunBatch.h"

#include "batch/DeleteStale.h"
#include "coder/ParallelBody.h"
#include "batch/DirectoryWalk.h"
#include "batch/FileEntry.h"
#include "batch/ShownPath.h"
#include "batch/SourceAdmission.h"
#include "log/CountingLogger.h"
#include "log/ExitStatus.h"
#include "log/QuietLogger.h"
#include "log/SystemReason.h"
#include "log/Tally.h"
#include "platform/FileStatus.h"
#include "platform/NameCase.h"
#include "platform/NativePath.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// What the run driver adds to the context Run built: what the run writes, and when it started.
RunContext DriverContext(const RunContext& run, CRunOutputs& outputs, bool destinationInsideSource,
                         const FileTime& runStart) {
  RunContext driven = run;
  driven.outputs = &outputs;
  driven.destinationInsideSource = destinationInsideSource;
  driven.started = runStart;
  return driven;
}

void WalkDirectoryRun(const RunContext& run, Logger& logger, const FileTime& runStart) {
  const BatchOptions& options = run.options;
  wxFileName source = options.source;
  wxFileName destination = options.destination;
  MakeAbsolutePath(source);
  MakeAbsolutePath(destination);
  logger.Report(Messages::kSourceDirectory, source.GetFullPath());
  logger.Report(Messages::kDestinationDirectory, destination.GetFullPath());
  logger.Info(wxEmptyString);

  WalkLevel root;
  root.sourcePath = PathWithSeparator(source);
  root.destinationPath = PathWithSeparator(destination);
  std::string sourceNative;
  std::string destinationNative;
  const bool named = ToNativePath(source.GetPath(wxPATH_GET_VOLUME), sourceNative) &&
                     ToNativePath(destination.GetPath(wxPATH_GET_VOLUME), destinationNative);
  auto destinationRoot = std::make_shared<COutputDirectory>(destinationNative);
  // Asked once for the whole tree: a directory below the root is taken to fold names as the root
  // does.
  CRunOutputs outputs(
      root.destinationPath,
      [destinationRoot, dryRun = options.dryRun] { return NamesFoldCase(*destinationRoot, dryRun); }, runStart);
  RunContext local = DriverContext(
      run, outputs,
      named && DestinationInsideSource(*run.disk, source.GetPath(wxPATH_GET_VOLUME), destination.GetPath(wxPATH_GET_VOLUME)),
      runStart);
  SourceIdentities sourceFiles;
  if (options.deleteStale) local.sourceFiles = &sourceFiles;
  COrderedWork work(logger, WorkerCount(options.workers));
  Walk walk{local, work, TreeBounds()};
  auto opened = std::make_shared<CDirectory>();
  const Status openedSource = named ? opened->Open(sourceNative) : Fail(EILSEQ);
  if (!openedSource) {
    work.Report(Messages::kCannotReadDirectory, source.GetPath(wxPATH_GET_VOLUME),
                SystemReason(openedSource.Error()));
    work.Finish();
    return;
  }
  root.source = opened;
  root.destination = destinationRoot;
  walk.bounds = BoundsOf(*local.disk, source.GetPath(wxPATH_GET_VOLUME), destination.GetPath(wxPATH_GET_VOLUME));
  WalkDirectory(walk, root);
  work.Finish();
  // Only after every output is in place: what it deletes has no source, so the run wrote none of it.
  if (options.deleteStale) DeleteStaleOutputs(local, logger, source, destination, {walk.bounds.walked, sourceFiles.files});
}

// A single file is the one entry of a run, whichever way it goes: -U leaves an up-to-date
// destination alone without a word.
void RunSingleFile(const RunContext& run, Logger& logger, const FileTime& runStart) {
  const BatchOptions& options = run.options;
  // As rsync does with a file named on its command line: the patterns see its name.
  if (options.filter.IsExcluded(options.source.GetFullName(), false)) {
    logger.Report(Messages::kIgnored, options.source.GetFullPath());
    return;
  }
  DirectoryPair directories;
  ListedFile file;
  if (!EntryOfPaths(options.source.GetFullPath(), options.destination.GetFullPath(), true, logger, directories, file))
    return;
  CRunOutputs outputs;
  ProcessFileEntry(DriverContext(run, outputs, false, runStart), logger, directories, file);
}

}  // namespace

int WorkerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 0 ? static_cast<int>(processors) : 1;
}

Tally RunBatch(const RunContext& run, Logger& output) {
  // -Q is decided here alone; the closing lines below bypass it.
  CQuietLogger quiet(output);
  // Every report of the run, the walk's and the workers', passes here once.
  CCountingLogger logger(run.options.quiet ? static_cast<Logger&>(quiet) : output);
  // The cut-off for the walk, at the file system's precision; the elapsed time comes from a
  // clock that no adjustment of the system time can turn back.
  const FileTime runStart = CurrentFileTime();
  const auto started = std::chrono::steady_clock::now();
  // A large file's pieces go to as many helpers as there are workers, over the whole run; with
  // one worker the run keeps to one thread.
  const int workers = WorkerCount(run.options.workers);
  CBodyThreads bodyThreads(workers > 1 ? workers : 0);
  RunContext threaded = run;
  threaded.bodyThreads = &bodyThreads;
  if (IsSingleFileSource(run.options.source)) {
    RunSingleFile(threaded, logger, runStart);
  } else {
    WalkDirectoryRun(threaded, logger, runStart);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  // -Q: a run that went well prints nothing at all, so that a job run by cron mails only on
  // trouble.
  if (run.options.quiet && RunExitStatus(logger.Counts()) == kExitRunComplete) return logger.Counts();
  // A dry run's counts read like a real run's; this line says they are not.
  if (run.options.dryRun) output.Info(Messages::kDryRunNote);
  const SummaryKind summary = run.options.verify        ? SummaryKind::kVerify
                              : run.options.deleteStale ? SummaryKind::kRunDeleting
                                                        : SummaryKind::kRun;
  output.Info(SummaryLine(logger.Counts(), summary));
  output.Info(wxEmptyString);
  output.Info((run.options.verify ? Messages::kVerificationClosingStart : Messages::kClosingStart) +
              wxString::Format(wxT("%lld"), static_cast<long long>(elapsed.count())) + Messages::kClosingEnd);
  return logger.Counts();
}
