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

pid_t StartTool(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  std::vector<std::string> argv = {LSPENCRYPT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // What the test runner ignores or blocks would otherwise reach the tool that way.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    ::execv(argp[0], argp.data());
    ::_exit(127);
  }
  return child;
}

// True once the process has a file open in `directory` and has written a megabyte to it.
bool IsWritingInto(pid_t process, const std::string& directory) {
  const std::string fds = "/proc/" + std::to_string(process) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || target.rfind(directory + "/", 0) != 0) continue;
    std::ifstream info("/proc/" + std::to_string(process) + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = 0;
    if (info >> field >> position && field == "pos:" && position > 1024 * 1024) return true;
  }
  return false;
}

TEST(InterruptTest, SignalMidFileLeavesTheOldDestination) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "out");
  // Sparse: costs no disk, and takes seconds to encrypt.
  WriteFile(dir / "big.lsp", "");
  std::filesystem::resize_file(dir / "big.lsp", 1024LL * 1024 * 1024);
  // As /proc shows the open files: links resolved.
  const std::string out = std::filesystem::canonical(dir / "out").string();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteFile(dir / "out/big.des", "old destination");
    const pid_t child = StartTool({"-O", "big.lsp", "out/big.des"}, dir.Path());
    ASSERT_GT(child, 0);
    int status = 0;
    bool writing = false;
    bool ended = false;
    for (int poll = 0; poll < 30000 && !writing && !ended; ++poll) {
      writing = IsWritingInto(child, out);
      if (!writing) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    ASSERT_FALSE(ended) << "the run ended before it was interrupted, status " << status;
    if (!writing) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the run never started writing";
    }
    ::kill(child, signal);
    ASSERT_TRUE(WaitForChild(child, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(DirectoryEntries(dir / "out"), std::vector<std::string>{"big.des"});
    EXPECT_EQ(ReadFile(dir / "out/big.des"), "old destination");
  }
}

}  // namespace
