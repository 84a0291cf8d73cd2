// A run killed outright cannot remove its temporary files; the next run that writes into the
// same directory removes those whose process is gone, and only those.
#include "support/Files.h"
#include "support/Output.h"
#include "support/Process.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A process id that no process can have: above the system's largest.
long UnusedProcessId() {
  long largest = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> largest;
  return largest + 1;
}

std::string TemporaryName(long process, int slot = 0) {
  return ".lspencrypt-" + std::to_string(process) + "-" + std::to_string(slot) + "-0.tmp";
}

std::vector<std::string> LeftoverNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : DirectoryEntries(directory)) {
    if (name.rfind(".lspencrypt-", 0) == 0) names.push_back(name);
  }
  return names;
}

class LeftoversTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    WriteFile(m_dir / "src/sub/a.lsp", "(princ)");
    AgeTree(m_dir / "src");
    std::filesystem::create_directories(m_dir / "out/sub");
    // An hour old: written long before this test process (and surely the tool) started.
    Plant("out/sub/" + TemporaryName(UnusedProcessId()), 3600);
    Plant("out/sub/" + TemporaryName(::getpid(), 1), 3600);
    // A process that has run since before these were written may still be writing them.
    Plant("out/sub/" + TemporaryName(1, 2), 10);
    Plant("out/sub/" + TemporaryName(::getpid(), 3), 0);
    // Other names, and what is no regular file, are not the tool's.
    Plant("out/sub/.lspencrypt-" + std::to_string(UnusedProcessId()) + "-x-0.tmp", 3600);
    Plant("out/sub/.lspencrypt-" + std::to_string(UnusedProcessId()) + "-0-0.tmp.keep", 3600);
    std::filesystem::create_directory(m_dir / ("out/sub/" + TemporaryName(UnusedProcessId(), 4)));
  }

  void Plant(const std::string& relative, long secondsAgo) {
    WriteFile(m_dir / relative, "partial output");
    SetAge(m_dir / relative, secondsAgo);
  }

  ScopedTempDir m_dir;
};

TEST_F(LeftoversTest, ARunRemovesOnlyTheFilesOfProcessesThatAreGone) {
  const std::vector<std::string> stay = {TemporaryName(1, 2), TemporaryName(::getpid(), 3),
                                         ".lspencrypt-" + std::to_string(UnusedProcessId()) + "-x-0.tmp",
                                         ".lspencrypt-" + std::to_string(UnusedProcessId()) + "-0-0.tmp.keep",
                                         TemporaryName(UnusedProcessId(), 4)};
  std::vector<std::string> all = stay;
  all.push_back(TemporaryName(UnusedProcessId()));
  all.push_back(TemporaryName(::getpid(), 1));
  std::sort(all.begin(), all.end());
  std::vector<std::string> kept = stay;
  std::sort(kept.begin(), kept.end());

  // A dry run names them and removes nothing.
  const ToolResult dry = RunTool({"-RN", "src", "out"}, m_dir.Path());
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  const std::string sub = m_dir / "out/sub/";
  EXPECT_NE(dry.out.find("Would remove temporary file of an interrupted run: " + sub + TemporaryName(UnusedProcessId()) +
                         "\n"),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("Would remove temporary file of an interrupted run: " + sub +
                         TemporaryName(::getpid(), 1) + "\n"),
            std::string::npos);
  EXPECT_EQ(LeftoverNames(m_dir / "out/sub"), all);

  const ToolResult run = RunTool({"-R", "src", "out"}, m_dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string out = run.out;
  ASSERT_TRUE(StripClosingLine(out)) << out;
  const std::vector<std::string> lines = Lines(out);
  // Before the directory's first output, in the order of the names.
  const std::vector<std::string> removed = {
      "Removed temporary file of an interrupted run: " + sub + TemporaryName(UnusedProcessId()),
      "Removed temporary file of an interrupted run: " + sub + TemporaryName(::getpid(), 1)};
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    if (line.rfind("Removed temporary file", 0) == 0) shown.push_back(line);
  }
  std::vector<std::string> expected = removed;
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(LeftoverNames(m_dir / "out/sub"), kept);
  EXPECT_TRUE(Exists(m_dir / "out/sub/a.lsp"));
}

// A single-file run writes beside its destination: the same there.
TEST_F(LeftoversTest, ASingleFileRunRemovesThemBesideItsDestination) {
  const ToolResult run = RunTool({"src/sub/a.lsp", "out/sub/a.des"}, m_dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Removed temporary file of an interrupted run: out/sub/" + TemporaryName(UnusedProcessId()) +
                         "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(LeftoverNames(m_dir / "out/sub").size(), 5u);
}

}  // namespace
