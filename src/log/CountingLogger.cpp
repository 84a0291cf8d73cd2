/*
 * Forwards each logger call to the wrapped sink, and takes counts from Report alone: a line sent
 * straight through Info, Error or Reason leaves the tally unchanged.
 */
#include "log/CountingLogger.h"

void CCountingLogger::Info(const wxString& message) { m_output.Info(message); }

void CCountingLogger::Error(const wxString& message) { m_output.Error(message); }

void CCountingLogger::Reason(const wxString& path, const wxString& reason) { m_output.Reason(path, reason); }

void CCountingLogger::Report(const Message& message, const wxString& path, const wxString& reason) {
  m_output.Report(message, path, reason);
  // Counts messages with `shown` false too, so kIgnored reaches the summary without a printed
  // line.
  m_tally.Count(message.outcome);
}

void CCountingLogger::GatherLines() { m_output.GatherLines(); }

void CCountingLogger::FlushLines() { m_output.FlushLines(); }
