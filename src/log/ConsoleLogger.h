#pragma once

#include "log/Logger.h"

#include <string>

// Writes every event as one line on standard output, and the reasons for failures on standard
// error.
struct ConsoleLogger final : Logger {
  using Logger::Report;
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
  // Writes the gathered lines first, so that the reason follows its event also where both
  // streams go to one place.
  void Reason(const wxString& path, const wxString& reason) override;
  void Report(const Message& message, const wxString& path, const wxString& reason) override;
  void GatherLines() override;
  void FlushLines() override;

 private:
  void Line(const char* prefix, const wxString& text);
  void WritePending();

  int m_gathering = 0;
  std::string m_pending;
};

// The tool's own prefix for lines on standard error that are not argument errors.
constexpr wxChar kProgramPrefix[] = wxT("lspencrypt: ");

// Routes the diagnostics wxWidgets prints by itself through the same escaping as the tool's own
// lines, on standard error. Call once, before anything can log.
void RouteLibraryDiagnostics();
