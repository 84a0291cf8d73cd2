#include "app/Run.h"

#include "app/CommandLine.h"
#include "app/Usage.h"
#include "batch/RunBatch.h"
#include "coder/LoaderSettings.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "platform/Platform.h"
#include "platform/Secrets.h"

#include <cstdlib>

namespace {

void PrintError(const std::string& message) { WriteConsoleLine(stderr, "", wxString::FromUTF8(message.c_str())); }

int StartRun(const BatchOptions& options, const LoaderSettings& settings, const std::string& note) {
  if (const int code = PrepareDestinationDirectory(options)) return code;
  if (!note.empty()) PrintError(note);
  CSystemDrawSource draws;
  const RunContext run{options, settings, std::make_shared<const CGostCycle>(settings.tables), draws};
  ConsoleLogger logger;
  RunBatch(run, logger);
  return RunExitStatus(logger.Counts());
}

}  // namespace

int Run(const std::vector<wxString>& arguments, const wxString& programName) {
  IgnoreBrokenPipe();
  InstallInterruptCleanup();
  RouteLibraryDiagnostics();
  if (arguments.empty()) {
    PrintUsage(programName);
    return -1;
  }
  BatchOptions options;
  const ParseResult parsed = ParseCommandLine(arguments, options, programName);
  if (!parsed.startRun) return parsed.exitCode;

  // Read before anything is created, so that a malformed setting leaves nothing behind. From
  // here on the key is in memory: no core file may hold it, and no child process or reader of
  // the process's environment may see it.
  KeepMemoryPrivate();
  LoaderSettings settings;
  std::string error;
  std::string note;
  const bool read = ReadLoaderSettingsFromEnvironment(settings, error, note);
  ScrubEnvironmentVariable(kKeySetting);
  if (!read) {
    PrintError(error);
    return 1;
  }
  const int code = StartRun(options, settings, note);
  WipeLoaderSettings(settings);
  return code;
}
