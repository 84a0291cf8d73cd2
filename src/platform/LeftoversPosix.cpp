// The POSIX side of COutputDirectory::RemoveLeftovers.
//
// A process killed outright (SIGKILL, a power cut) cannot remove its named temporary files. Such
// a file is known by its name, which holds the id of the process that made it. The process is
// gone when no process has that id any more, or when the one that has it started after the file
// was last written, so that it cannot be the writer. A process of another run that is still
// writing keeps its files.
#include "platform/OutputDirectory.h"

#include "platform/FileStatusPosix.h"
#include "platform/LeftoverName.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When the system started, in seconds since the epoch; 0 when it cannot be told.
long long BootTime() {
  std::ifstream stat("/proc/stat");
  std::string key;
  long long value = 0;
  while (stat >> key) {
    if (key == "btime" && stat >> value) return value;
    stat.ignore(1 << 20, '\n');
  }
  return 0;
}

// When the process started, in seconds since the epoch (rounded down); -1 when it cannot be told.
long long ProcessStart(pid_t process) {
  static const long long boot = BootTime();
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  if (boot == 0 || ticks <= 0) return -1;
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return -1;
  // The command name in parentheses may hold blanks and parentheses itself.
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  // From the state (the third field) on, the start time is the twentieth.
  for (int i = 0; i < 20; ++i) {
    if (!(fields >> field)) return -1;
  }
  return boot + std::strtoll(field.c_str(), nullptr, 10) / ticks;
}

// True when the process that wrote a file last at `written` can no longer be running.
bool WriterIsGone(pid_t process, const struct timespec& written) {
  if (process <= 0 || process == ::getpid()) return false;
  if (::kill(process, 0) != 0 && errno == ESRCH) return true;
  // Its start is known to the second, at a tick's precision: a second of margin each way.
  const long long started = ProcessStart(process);
  return started >= 0 && started > static_cast<long long>(written.tv_sec) + 1;
}

}  // namespace

std::vector<std::string> COutputDirectory::RemoveLeftovers(bool pretend, const FileTime& before) {
  std::vector<std::string> removed;
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_leftoversTaken) return removed;
    m_leftoversTaken = true;
    if (LookLocked() != 0 || !m_existed) return removed;
    descriptor = m_descriptor;
  }
  // The held descriptor only finds names; listing needs one opened for reading.
  const int listing = ::openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return removed;
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    ::close(listing);
    return removed;
  }
  while (const struct dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    std::uint32_t id = 0;
    if (!ProcessOfTemporaryName(name, id) || id > static_cast<std::uint32_t>(INT_MAX)) continue;
    const pid_t process = static_cast<pid_t>(id);
    struct stat info;
    if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    // Written since this run started: another run is at work here.
    FileStatus status;
    FillStatus(info, status);
    if (!(status.modified < before)) continue;
    if (!WriterIsGone(process, info.st_mtim)) continue;
    if (pretend || ::unlinkat(descriptor, name.c_str(), 0) == 0) removed.push_back(name);
  }
  ::closedir(directory);
  return removed;
}
