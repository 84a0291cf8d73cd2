#include "app/Run.h"

#include "app/CommandLine.h"
#include "app/Usage.h"
#include "batch/RunBatch.h"
#include "coder/LoaderSettings.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "platform/Platform.h"

#include <cstdlib>

namespace {

void PrintError(const std::string& message) { WriteConsoleLine(stderr, "", wxString::FromUTF8(message.c_str())); }

}  // namespace

int Run(const std::vector<wxString>& arguments, const wxString& programName) {
  IgnoreBrokenPipe();
  RouteLibraryDiagnostics();
  ProgramName = programName;
  if (arguments.empty()) {
    PrintUsage();
    return -1;
  }
  BatchOptions options;
  const ParseResult parsed = ParseCommandLine(arguments, options);
  if (!parsed.startRun) return parsed.exitCode;

  // Read before anything is created, so that a malformed setting leaves nothing behind.
  LoaderSettings settings;
  std::string error;
  std::string note;
  if (!ReadLoaderSettingsFromEnvironment(settings, error, note)) {
    PrintError(error);
    return 1;
  }
  SetLoaderSettings(settings);

  if (const int code = PrepareDestinationDirectory(options)) return code;
  if (!note.empty()) PrintError(note);
  ConsoleLogger logger;
  RunBatch(options, logger);
  return RunExitStatus(logger.Counts());
}
