#pragma once

#include "log/Logger.h"

#include <string>
#include <vector>

// Keeps each line as the console would show it, "[!] " prefix included, in UTF-8.
struct RecordingLogger final : Logger {
  std::vector<std::string> lines;
  void Info(const wxString& message) override { lines.push_back(message.utf8_string()); }
  void Error(const wxString& message) override { lines.push_back("[!] " + message.utf8_string()); }
};
