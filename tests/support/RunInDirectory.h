#pragma once

#include "support/RunTool.h"

#include <map>
#include <string>
#include <vector>

// What the end-to-end tests vary about a run in their scratch directory.
struct RunSetup {
  // Relative to the directory; dated an hour back before the run, so that no source counts as
  // changed after the run started. Nothing is dated when empty.
  std::string agedTree;
  std::map<std::string, std::string> environment;  // as in ToolRun
  bool unprivileged = false;
  int timeoutSeconds = ToolRun().timeoutSeconds;
};

// Runs the built lspencrypt with `directory` as its working directory.
ToolResult RunInDirectory(const std::string& directory, const std::vector<std::string>& arguments,
                          const RunSetup& setup = RunSetup());

// The same for a run that is to reach its closing line: the exit status and the closing line are
// checked (a mismatch is a failure, and the test goes on), and the closing line is taken off
// standard output. The summary line goes to `summary` when given.
ToolResult RunToClosingLine(const std::string& directory, const std::vector<std::string>& arguments,
                            int expectedExit, std::string* summary = nullptr, const RunSetup& setup = RunSetup());
