#pragma once

#include "support/HangLimits.h"

#include <map>
#include <string>
#include <vector>

struct ToolResult {
  int exitCode = -1000;  // as the shell sees it: 0..255; -1 when killed after the timeout
  std::string out;
  std::string err;
};

struct ToolRun {
  std::vector<std::string> arguments;
  std::string workingDirectory;
  // Added to (or, with an empty value, removed from) the environment. The LSPENCRYPT_ settings
  // are set exactly as given here (an empty value included) and are otherwise unset.
  std::map<std::string, std::string> environment;
  bool unprivileged = false;  // as user nobody, when the tests run as root
  // A run that hangs is killed, reported as exit code -1, and fails the test.
  int timeoutSeconds = kRunLimitSeconds;
};

// Runs the built lspencrypt and collects exit code, standard output and standard error.
ToolResult RunTool(const ToolRun& run);
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

bool RunningAsRoot();

// The line the tool writes to standard error when no key is set.
extern const char kDevelopmentKeyNote[];
