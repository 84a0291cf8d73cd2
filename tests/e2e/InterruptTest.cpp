// A run stopped from outside in the middle of a large file leaves the destination tree as it was.
#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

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

}  // namespace
