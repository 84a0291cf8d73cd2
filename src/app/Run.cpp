#include "app/Run.h"

#include "app/CommandLine.h"
#include "app/Usage.h"
#include "batch/RunBatch.h"
#include "coder/LoaderSettings.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "platform/Platform.h"

#include <cstdlib>

int Run(const std::vector<wxString>& arguments, const wxString& programName) {
  IgnoreBrokenPipe();
  InstallInterruptCleanup();
  ProgramName = programName;
  if (arguments.empty()) {
    PrintUsage();
    return -1;
  }
  BatchOptions options;
  if (const int code = ParseCommandLine(arguments, options)) return code;

  LoaderSettings settings;
  std::string error;
  if (!ReadLoaderSettings(std::getenv(kKeySetting), std::getenv(kTablesSetting), settings, error)) {
    WriteConsoleLine(stderr, "", wxString::FromUTF8(error.c_str()));
    return 1;
  }
  if (settings.developmentKey) {
    WriteConsoleLine(stderr, "",
                     wxT("Note: LSPENCRYPT_KEY is not set, so the development key is used; set it to your "
                         "loader's key."));
  }
  SetLoaderSettings(settings);

  ConsoleLogger logger;
  RunBatch(options, logger);
  return 0;
}
