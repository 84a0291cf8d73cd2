#include "log/Logger.h"

void Logger::Report(const Message& message, const wxString& path, const wxString& reason) {
  const wxString line = message.text + path;
  if (message.shown && message.error) {
    Error(line);
  } else if (message.shown) {
    Info(line);
  }
  if (!reason.empty()) Reason(path, reason);
  m_tally.Count(message.outcome);
}
