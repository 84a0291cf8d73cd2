#include "app/Run.h"

#include "app/CommandLine.h"
#include "app/PrepareDestination.h"
#include "app/Usage.h"
#include "batch/RunBatch.h"
#include "batch/ShownPath.h"
#include "coder/KeyCheck.h"
#include "coder/LoaderSettings.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "log/ExitStatus.h"
#include "log/SystemReason.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/Interrupt.h"
#include "platform/OpenFileLimit.h"
#include "platform/Secrets.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void PrintError(const std::string& message) { WriteConsoleLine(stderr, "", wxString::FromUTF8(message.c_str())); }

// What a worker holds open at once (its source, its output, the output's directory, a look
// through /proc), and what the walk holds besides (its open directories): a run beyond the limit
// would fail file after file with "Too many open files".
constexpr long kFilesPerWorker = 4;
constexpr long kFilesOfTheWalk = 250;

// Raises the limit on open files, and lowers the number of workers to what it leaves room for.
BatchOptions FitOpenFileLimit(BatchOptions options) {
  const long limit = RaiseOpenFileLimit();
  if (limit <= 0 || IsSingleFileSource(options.source)) return options;
  const long room = std::max(1L, (limit - kFilesOfTheWalk) / kFilesPerWorker);
  if (WorkerCount(options.workers) <= room) return options;
  options.workers = static_cast<int>(room);
  // No trouble: -Q keeps it to itself.
  if (!options.quiet)
    PrintError("Note: using -J" + std::to_string(room) + ", as the limit of " + std::to_string(limit) +
               " open files allows no more.");
  return options;
}

int StartRun(const BatchOptions& requested, const LoaderSettings& settings, const std::string& note) {
  if (const int code = PrepareDestinationDirectory(requested)) return code;
  if (!note.empty()) PrintError(note);
  const BatchOptions options = FitOpenFileLimit(requested);
  CSystemDrawSource draws;
  DerivationKey derivation{};
  if (options.reproducible && !MakeDerivationKey(settings, derivation)) {
    PrintError("Cannot derive reproducible keys: the digest library failed.");
    return 1;
  }
  VerifyTally verified;
  RunContext run(options, settings, draws);
  if (options.reproducible) run.derivation = &derivation;
  run.verified = &verified;
  ConsoleLogger console;
  const int status = RunExitStatus(RunBatch(run, console));
  if (options.verify && verified.SuggestsOtherSettings())
    PrintError("Note: every file differs from its first encrypted byte on; the key or the tables are not the ones "
               "these files were made with.");
  // Lines that never reached their file make a run that cannot be checked afterwards.
  const int outputError = StandardOutputError();
  if (outputError == 0) return status;
  console.Reason(Messages::kStandardOutputName, SystemReason(outputError));
  return status == kExitRunComplete ? kExitRunIncomplete : status;
}

}  // namespace

int Run(const std::vector<wxString>& arguments, const wxString& programName) {
  IgnoreBrokenPipe();
  InstallInterruptCleanup();
  RouteLibraryDiagnostics();
  if (arguments.empty()) {
    PrintUsage(programName);
    return kExitNoArguments;
  }
  BatchOptions options;
  const ParseResult parsed = ParseCommandLine(arguments, options, programName);
  if (!parsed.startRun) return parsed.exitCode;

  // Read before anything is created, so that a malformed setting leaves nothing behind. From
  // here on the key is in memory: no core file may hold it, and no child process or reader of
  // the process's environment may see it.
  KeepMemoryPrivate();
  std::string note;
  Result<LoaderSettings> read = ReadLoaderSettingsFromEnvironment(note);
  ScrubEnvironmentVariable(kKeySetting);
  if (!read) {
    WriteConsoleLine(stderr, "", read.Why().text);
    return 1;
  }
  LoaderSettings& settings = *read;
  if (options.keyCheck) {
    if (!note.empty()) PrintError(note);
    WriteConsoleLine(stdout, "", wxT("Key check value: ") + wxString::FromUTF8(KeyCheckValue(settings).c_str()));
    WipeLoaderSettings(settings);
    // A script that reads the value must not take a lost line for an answer.
    const int outputError = StandardOutputError();
    if (outputError == 0) return 0;
    ConsoleLogger().Reason(Messages::kStandardOutputName, SystemReason(outputError));
    return kExitRunIncomplete;
  }
  const int code = StartRun(options, settings, note);
  WipeLoaderSettings(settings);
  return code;
}
