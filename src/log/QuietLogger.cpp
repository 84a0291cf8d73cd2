#include "log/QuietLogger.h"

void CQuietLogger::Info(const wxString& /*message*/) {}

void CQuietLogger::Error(const wxString& message) { m_output.Error(message); }

void CQuietLogger::Reason(const wxString& path, const wxString& reason) { m_output.Reason(path, reason); }

void CQuietLogger::Report(const Message& message, const wxString& path, const wxString& reason) {
  // Broken into lines here, so that only the lines this sink keeps reach the one behind it.
  ReportAsLines(*this, message, path, reason);
}

void CQuietLogger::GatherLines() { m_output.GatherLines(); }

void CQuietLogger::FlushLines() { m_output.FlushLines(); }
