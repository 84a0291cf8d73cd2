#pragma once

#include "log/Logger.h"

// -Q: lets only the failures ("[!] " lines) and the reasons for them through to the sink it
// wraps; every other line is dropped. Reports reach that sink as lines only, so what counts goes
// in front of this.
class CQuietLogger final : public Logger {
 public:
  explicit CQuietLogger(Logger& output) : m_output(output) {}

  using Logger::Report;
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
  void Reason(const wxString& path, const wxString& reason) override;
  void Report(const Message& message, const wxString& path, const wxString& reason) override;
  void GatherLines() override;
  void FlushLines() override;

 private:
  Logger& m_output;
};
