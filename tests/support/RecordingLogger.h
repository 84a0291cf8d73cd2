#pragma once

#include "log/Logger.h"

#include <string>
#include <vector>

// Keeps each line as the console would show it, "[!] " prefix included, in UTF-8, and the
// reason lines apart, as they would appear on standard error.
struct RecordingLogger final : Logger {
  std::vector<std::string> lines;
  std::vector<std::string> reasons;
  using Logger::Report;
  void Info(const wxString& message) override { lines.push_back(message.utf8_string()); }
  void Error(const wxString& message) override { lines.push_back("[!] " + message.utf8_string()); }
  void Reason(const wxString& path, const wxString& reason) override {
    reasons.push_back("lspencrypt: " + path.utf8_string() + ": " + reason.utf8_string());
  }
  void Report(const Message& message, const wxString& path, const wxString& reason) override {
    ReportAsLines(*this, message, path, reason);
  }
  // Lines are kept at once; there is no write to save.
  void GatherLines() override {}
  void FlushLines() override {}
};
