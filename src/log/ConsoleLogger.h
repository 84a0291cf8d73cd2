#pragma once

#include "log/Logger.h"

// Writes every event as one line on standard output, and the reasons for failures on standard
// error.
struct ConsoleLogger final : Logger {
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
  void Reason(const wxString& path, const wxString& reason) override;
};

// The tool's own prefix for lines on standard error that are not argument errors.
constexpr wxChar kProgramPrefix[] = wxT("lspencrypt: ");

// Routes the diagnostics wxWidgets prints by itself through the same escaping as the tool's own
// lines, on standard error. Call once, before anything can log.
void RouteLibraryDiagnostics();
