// The loader's key must not leak from a running or crashing run.
#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kKey = "5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e7aa";

// Starts the program in `directory` with core files allowed and the key in its environment.
pid_t Start(const std::string& directory, const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_CORE, &unlimited);
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  ::setenv("LSPENCRYPT_KEY", kKey.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits until the child has replaced itself with `program`, which then heads its command line.
// False when it ended first or did not get there within a minute (it is then killed).
bool WaitUntilRunning(pid_t child, const std::string& program) {
  const std::string commandLine = "/proc/" + std::to_string(child) + "/cmdline";
  int status = 0;
  for (int poll = 0; poll < 30000; ++poll) {
    if (ReadFile(commandLine).rfind(program + '\0', 0) == 0) return true;
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// Crashes the child on purpose and reports whether the kernel wrote a core file for it.
bool CrashDumpedCore(pid_t child) {
  ::kill(child, SIGABRT);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  return WIFSIGNALED(status) && WCOREDUMP(status);
}

std::vector<std::string> CoreFiles(const std::string& directory) {
  std::vector<std::string> cores;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("core", 0) == 0) cores.push_back(entry.path().string());
  }
  return cores;
}

TEST(Secrets, ARunThatCrashesLeavesNoCoreAndShowsNoKeyInItsEnvironment) {
  ScopedTempDir dir;
  // Without the tool's protection a crash here writes a core file that holds the key: if the
  // machine writes no core files at all, nothing can be shown.
  std::filesystem::create_directory(dir / "control");
  const pid_t control = Start(dir / "control", {"/bin/sleep", "30"});
  ASSERT_TRUE(WaitUntilRunning(control, "/bin/sleep"));
  const bool controlDumped = CrashDumpedCore(control);
  const std::vector<std::string> controlCores = CoreFiles(dir / "control");
  if (!controlDumped || controlCores.empty())
    GTEST_SKIP() << "this machine writes no core files (see /proc/sys/kernel/core_pattern and ulimit -c)";
  EXPECT_NE(ReadFile(controlCores.front()).find(kKey), std::string::npos);

  // Long enough to be caught in the middle of the encryption.
  std::filesystem::create_directory(dir / "run");
  {
    std::FILE* big = std::fopen((dir / "run/big.lsp").c_str(), "wb");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(::ftruncate(fileno(big), 1L << 30), 0);
    std::fclose(big);
  }
  const pid_t run = Start(dir / "run", {LSPENCRYPT_BINARY, "big.lsp", "big.des"});
  // Writing comes after the settings are read and the key is taken out of the environment.
  int status = 0;
  ASSERT_TRUE(WaitUntilWritingInto(run, dir / "run", status)) << "the run ended first, status " << status;
  const std::string environment = ReadFile("/proc/" + std::to_string(run) + "/environ");
  EXPECT_FALSE(environment.empty());
  EXPECT_EQ(environment.find(kKey), std::string::npos);
  EXPECT_EQ(environment.find(kKey.substr(0, 16)), std::string::npos);
  EXPECT_FALSE(CrashDumpedCore(run));
  EXPECT_EQ(CoreFiles(dir / "run"), std::vector<std::string>{});
}

}  // namespace
