#include "log/ConsoleLogger.h"

#include "log/ConsoleLine.h"

#include <wx/log.h>

namespace {

// Gathered lines go out at least this often, so that a long pass shows progress.
constexpr std::size_t kPendingLimit = 16 * 1024;

}  // namespace

void ConsoleLogger::Info(const wxString& message) { Line("", message); }

void ConsoleLogger::Error(const wxString& message) { Line("[!] ", message); }

void ConsoleLogger::Reason(const wxString& path, const wxString& reason) {
  WritePending();
  WriteConsoleLine(stderr, "", kProgramPrefix + path + wxT(": ") + reason);
}

void ConsoleLogger::Report(const Message& message, const wxString& path, const wxString& reason) {
  ReportAsLines(*this, message, path, reason);
}

void ConsoleLogger::GatherLines() { ++m_gathering; }

void ConsoleLogger::FlushLines() {
  if (m_gathering > 0 && --m_gathering == 0) WritePending();
}

void ConsoleLogger::Line(const char* prefix, const wxString& text) {
  if (m_gathering == 0) {
    WriteConsoleLine(stdout, prefix, text);
    return;
  }
  m_pending += ConsoleLine(prefix, text);
  if (m_pending.size() >= kPendingLimit) WritePending();
}

void ConsoleLogger::WritePending() {
  if (m_pending.empty()) return;
  WriteConsoleBytes(stdout, m_pending);
  m_pending.clear();
}

namespace {

// Keeps the library's time-stamped form; only the way the text reaches the console changes.
class CConsoleLogTarget final : public wxLog {
 protected:
  void DoLogText(const wxString& message) override { WriteConsoleLine(stderr, "", message); }
};

}  // namespace

void RouteLibraryDiagnostics() { delete wxLog::SetActiveTarget(new CConsoleLogTarget); }
