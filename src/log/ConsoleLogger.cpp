#include "log/ConsoleLogger.h"

#include "log/ConsoleLine.h"

#include <wx/log.h>

void ConsoleLogger::Info(const wxString& message) { WriteConsoleLine(stdout, "", message); }

void ConsoleLogger::Error(const wxString& message) { WriteConsoleLine(stdout, "[!] ", message); }

void ConsoleLogger::Reason(const wxString& path, const wxString& reason) {
  WriteConsoleLine(stderr, "", kProgramPrefix + path + wxT(": ") + reason);
}

namespace {

// Keeps the library's time-stamped form; only the way the text reaches the console changes.
class CConsoleLogTarget final : public wxLog {
 protected:
  void DoLogText(const wxString& message) override { WriteConsoleLine(stderr, "", message); }
};

}  // namespace

void RouteLibraryDiagnostics() { delete wxLog::SetActiveTarget(new CConsoleLogTarget); }
