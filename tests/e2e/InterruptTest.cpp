// A run stopped from outside leaves the destination tree as it was, less what it had finished,
// and no temporary file.
#include "support/Files.h"
#include "support/Output.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The inode of each file below `root`, by path: a replaced file has a new one.
std::map<std::string, ino_t> InodesBelow(const std::string& root) {
  std::map<std::string, ino_t> inodes;
  for (const std::string& relative : FilesBelow(root)) {
    struct stat info;
    if (::stat((root + "/" + relative).c_str(), &info) == 0) inodes[relative] = info.st_ino;
  }
  return inodes;
}

int ReplacedCount(const std::string& root, const std::map<std::string, ino_t>& before) {
  int replaced = 0;
  for (const auto& [relative, inode] : before) {
    struct stat info;
    if (::stat((root + "/" + relative).c_str(), &info) == 0 && info.st_ino != inode) ++replaced;
  }
  return replaced;
}

// Waits until the tool has replaced `count` of the files in `before` (below `root`). False when
// it ended first (`status` then holds its status) or did not get there within a minute (it is
// then killed).
bool WaitUntilReplaced(pid_t process, const std::string& root, const std::map<std::string, ino_t>& before,
                       int count, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (ReplacedCount(root, before) < count) {
    if (::waitpid(process, &status, WNOHANG) == process) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(process, SIGKILL);
      ::waitpid(process, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(InterruptTest, SignalMidFileLeavesTheOldDestination) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "out");
  // Sparse: costs no disk, and takes seconds to encrypt.
  WriteFile(dir / "big.lsp", "");
  std::filesystem::resize_file(dir / "big.lsp", 1024LL * 1024 * 1024);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteFile(dir / "out/big.des", "old destination");
    const pid_t child = StartTool({"-O", "big.lsp", "out/big.des"}, dir.Path());
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(WaitUntilWritingInto(child, dir / "out", status)) << "the run ended first, status " << status;
    ::kill(child, signal);
    ASSERT_TRUE(WaitForChild(child, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(DirectoryEntries(dir / "out"), std::vector<std::string>{"big.des"});
    EXPECT_EQ(ReadFile(dir / "out/big.des"), "old destination");
  }
}

// Workers that commit files while the signal comes must not make new temporary names after the
// cleanup has removed the old ones. The signal comes at a different point of each run.
TEST(InterruptTest, SignalsDuringAReplacingRunOnWorkersLeaveNoTemporaryFile) {
  ScopedTempDir dir;
  const std::string content = BinaryContent(256 * 1024);
  std::vector<std::string> names;
  for (int d = 0; d < 4; ++d) {
    std::filesystem::create_directories(dir / ("src/d" + std::to_string(d)));
    std::filesystem::create_directories(dir / ("out/d" + std::to_string(d)));
    for (int f = 0; f < 50; ++f) {
      names.push_back("d" + std::to_string(d) + "/f" + std::to_string(f) + ".lsp");
      WriteFile(dir / ("src/" + names.back()), content);
      WriteFile(dir / ("out/" + names.back()), "old destination");
    }
  }
  std::sort(names.begin(), names.end());
  AgeTree(dir / "src");
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int interrupted = 0;
  for (int run = 0; run < 24; ++run) {
    const int signal = signals[run % 3];
    const int replaced = 1 + run * 6;
    SCOPED_TRACE("run " + std::to_string(run) + ", signal " + std::to_string(signal) + " after " +
                 std::to_string(replaced) + " files");
    const std::map<std::string, ino_t> before = InodesBelow(dir / "out");
    const pid_t child = StartTool({"-O", "-R", "-J8", "src", "out"}, dir.Path());
    ASSERT_GT(child, 0);
    int status = 0;
    if (WaitUntilReplaced(child, dir / "out", before, replaced, status)) {
      ::kill(child, signal);
      ASSERT_TRUE(WaitForChild(child, status));
    }
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
      ++interrupted;
    } else {
      // Done before the signal could come: a fast machine.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::vector<std::string> outputs;
    std::vector<std::string> temporaries;
    for (const std::string& relative : FilesBelow(dir / "out")) {
      const bool temporary = std::filesystem::path(relative).filename().string().rfind(".lspencrypt-", 0) == 0;
      (temporary ? temporaries : outputs).push_back(relative);
    }
    EXPECT_EQ(temporaries, std::vector<std::string>());
    EXPECT_TRUE(outputs == names);
    // Each run shows only its own leftovers.
    for (const std::string& relative : temporaries) std::filesystem::remove(dir / ("out/" + relative));
  }
  // Otherwise the runs prove nothing.
  EXPECT_GE(interrupted, 12);
}

}  // namespace
