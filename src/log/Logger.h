#pragma once

#include "log/Messages.h"

#include <wx/string.h>

// Every event of a run is reported as one line through this sink.
struct Logger {
  virtual void Info(const wxString& message) = 0;
  // The line is shown with the "[!] " prefix.
  virtual void Error(const wxString& message) = 0;
  // Why the failure just reported happened, kept apart from the event lines (standard error on
  // the console): "lspencrypt: <path>: <reason>".
  virtual void Reason(const wxString& path, const wxString& reason) = 0;

  // Prints the message's line for `path` (unless the message is one that is only counted) and
  // counts its outcome; a reason, when given, follows on its own line.
  virtual void Report(const Message& message, const wxString& path, const wxString& reason);
  void Report(const Message& message, const wxString& path) { Report(message, path, wxString()); }
  const Tally& Counts() const { return m_tally; }

  // The lines between these two calls may wait and go out together at FlushLines, which saves a
  // write for each line of a run that prints thousands. Calls may nest.
  virtual void GatherLines() {}
  virtual void FlushLines() {}

 protected:
  // Loggers are never destroyed through this interface.
  ~Logger() = default;

 private:
  Tally m_tally;
};
