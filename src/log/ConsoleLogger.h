#pragma once

#include "log/Logger.h"

// Writes every message as one line on standard output.
struct ConsoleLogger final : Logger {
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
};
