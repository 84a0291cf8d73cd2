/*
 * Breaks a report into the separate line calls of a sink.
 */
#include "log/Logger.h"

void ReportAsLines(Logger& lines, const Message& message, const wxString& path, const wxString& reason) {
  const wxString line = message.text + path;
  if (message.shown && message.error) {
    lines.Error(line);
  } else if (message.shown) {
    lines.Info(line);
  }
  // Outside the branches above, so a reason goes out even when the message itself is not shown.
  if (!reason.empty()) lines.Reason(path, reason);
}

void ReportWithReasonAt(Logger& logger, const Message& message, const wxString& path, const wxString& reasonPath,
                        const wxString& reason) {
  // This overload passes an empty reason, so `path` gets no reason line of its own.
  logger.Report(message, path);
  if (!reason.empty()) logger.Reason(reasonPath, reason);
}
