#pragma once

#include <wx/string.h>

// Every event of a run is reported as one line through this sink.
struct Logger {
  virtual void Info(const wxString& message) = 0;
  // The line is shown with the "[!] " prefix.
  virtual void Error(const wxString& message) = 0;

 protected:
  // Loggers are never destroyed through this interface.
  ~Logger() = default;
};
