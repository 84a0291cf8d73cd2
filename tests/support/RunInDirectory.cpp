/*
 * Turns a directory and a RunSetup into the ToolRun that RunTool carries out; the second function
 * builds on the first and checks the exit code and the closing line.
 */
#include "support/RunInDirectory.h"

#include "support/Files.h"
#include "support/Output.h"

#include <gtest/gtest.h>

ToolResult RunInDirectory(const std::string& directory, const std::vector<std::string>& arguments,
                          const RunSetup& setup) {
  if (!setup.agedTree.empty()) AgeTree(directory + "/" + setup.agedTree);
  ToolRun run;
  run.arguments = arguments;
  run.workingDirectory = directory;
  run.environment = setup.environment;
  run.unprivileged = setup.unprivileged;
  run.timeoutSeconds = setup.timeoutSeconds;
  return RunTool(run);
}

ToolResult RunToClosingLine(const std::string& directory, const std::vector<std::string>& arguments,
                            int expectedExit, std::string* summary, const RunSetup& setup) {
  ToolResult result = RunInDirectory(directory, arguments, setup);
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns ToolResult.
  EXPECT_EQ(result.exitCode, expectedExit) << result.err;
  EXPECT_TRUE(StripClosingLine(result.out, summary)) << result.out;
  return result;
}
