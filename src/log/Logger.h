#pragma once

#include "log/Messages.h"

#include <wx/string.h>

// Every event of a run is reported as one line through this sink. It holds nothing and does
// nothing by itself: printing, recording, counting and holding lines back for their turn are
// each a sink of their own, and one that passes events on must pass on every call.
struct Logger {
  virtual void Info(const wxString& message) = 0;
  // The line is shown with the "[!] " prefix.
  virtual void Error(const wxString& message) = 0;
  // Why the failure just reported happened, kept apart from the event lines (standard error on
  // the console): "lspencrypt: <path>: <reason>".
  virtual void Reason(const wxString& path, const wxString& reason) = 0;
  // An event about `path`, with what it counts as; a reason, when given, says why it failed. A
  // sink that prints it prints it as ReportAsLines does.
  virtual void Report(const Message& message, const wxString& path, const wxString& reason) = 0;
  void Report(const Message& message, const wxString& path) { Report(message, path, wxString()); }

  // The lines between these two calls may wait and go out together at FlushLines, which saves a
  // write for each line of a run that prints thousands. Calls may nest.
  virtual void GatherLines() = 0;
  virtual void FlushLines() = 0;

 protected:
  // Loggers are never destroyed through this interface.
  ~Logger() = default;
};

// A report as lines on `lines`: the message's text and the path, through Error when the message
// is an error and not at all when it is only counted; then the reason, when given.
void ReportAsLines(Logger& lines, const Message& message, const wxString& path, const wxString& reason);

// A failure whose event line names one path while the operation that failed was on another (a
// source that could not be written to its destination): the reason line names the path the
// system refused, so the user looks at the right place.
void ReportWithReasonAt(Logger& logger, const Message& message, const wxString& path, const wxString& reasonPath,
                        const wxString& reason);
