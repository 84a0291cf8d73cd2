/*
 * Starts child processes for the tests and waits for them within a time limit. StartTool returns
 * while its child runs, so the caller has to wait for it, with WaitForChild or
 * WaitUntilWritingInto; RunProgram starts and waits in one call. Both waits poll every 2
 * milliseconds instead of blocking, which lets them kill and reap a child that hangs.
 */
#include "support/Process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

bool WaitForChild(pid_t child, int& status, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // Asked before the deadline is looked at, so a child that has already ended counts as ended
    // even with a timeout of 0.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return true;
    // There is no such child to wait for, for example because it was reaped before; nothing is
    // killed.
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

pid_t StartTool(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> argv = {LSPENCRYPT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of argv, which must therefore be complete before the loop
  // and stay unchanged until execv.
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
    const int out = outPath.empty() ? null : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = errPath.empty() ? null : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Comes after the output files are opened, so their relative paths count from the test's own
    // directory.
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    ::execv(argp[0], argp.data());
    ::_exit(127);
  }
  // Only the parent gets here, as the child ends in execv or _exit; the value is -1 when fork
  // failed.
  return child;
}

namespace {

bool IsWritingInto(pid_t process, const std::string& directory) {
  const std::string fds = "/proc/" + std::to_string(process) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // The added slash keeps "/tmp/out" from matching "/tmp/out2/a". A descriptor closed since the
    // listing gives an error and is skipped.
    if (error || target.rfind(directory + "/", 0) != 0) continue;
    std::ifstream info("/proc/" + std::to_string(process) + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = 0;
    std::string flags;
    if (!(info >> field >> position >> field >> flags) || field != "flags:") continue;
    // The flags are octal: 0100001 has access mode 1, write only, and goes on to the size test.
    // Files open for reading alone do not count.
    if ((std::stoll(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY) continue;
    // A large body may be written at offsets, from several threads, without moving the position.
    struct stat file;
    if (position > 1024 * 1024 || (::stat(entry.path().c_str(), &file) == 0 && file.st_size > 1024 * 1024))
      return true;
  }
  return false;
}

}  // namespace

bool WaitUntilWritingInto(pid_t process, const std::string& directory, int& status) {
  // Throws when the directory does not exist, so it must be there before the call.
  const std::string resolved = std::filesystem::canonical(directory).string();
  // 30000 polls of 2 milliseconds make up the minute.
  for (int poll = 0; poll < 30000; ++poll) {
    if (IsWritingInto(process, resolved)) return true;
    // This reaps the child, so the caller must not wait for it again after false.
    if (::waitpid(process, &status, WNOHANG) == process) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(process, SIGKILL);
  ::waitpid(process, &status, 0);
  return false;
}

int RunProgram(const std::vector<std::string>& argv) {
  // A copy, because execvp takes pointers to characters that are not const.
  std::vector<std::string> copy = argv;
  std::vector<char*> argp;
  for (auto& a : copy) argp.push_back(a.data());
  argp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argp[0], argp.data());
    ::_exit(127);
  }
  int status = 0;
  if (!WaitForChild(child, status)) return -1;
  // A child ended by a signal gives -1; a failed execvp shows as 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
