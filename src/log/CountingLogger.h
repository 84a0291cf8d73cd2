#pragma once

#include "log/Logger.h"
#include "log/Tally.h"

// Counts the outcome of every report on its way to the sink it wraps, and passes every call on
// unchanged. The run's summary and exit status come from these counts, so a run has one of
// these in front of the sink that prints, where every event passes exactly once: the walk's
// directly, the workers' through COrderedWork. Like the console behind it, it is called from one
// thread at a time.
class CCountingLogger final : public Logger {
 public:
  explicit CCountingLogger(Logger& output) : m_output(output) {}

  using Logger::Report;
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
  void Reason(const wxString& path, const wxString& reason) override;
  void Report(const Message& message, const wxString& path, const wxString& reason) override;
  void GatherLines() override;
  void FlushLines() override;

  const Tally& Counts() const { return m_tally; }

 private:
  Logger& m_output;
  Tally m_tally;
};
