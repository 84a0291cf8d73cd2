#include "platform/OutputDirectory.h"

#include "platform/FileStatusPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Opens a level below the root. O_PATH: writing into it needs no read right on it.
int OpenBelow(int parent, const std::string& name, int& fd) {
  fd = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return 0;
  const int error = errno;
  // O_PATH with O_NOFOLLOW opens a link itself, which then is no directory.
  struct stat info;
  if (error == ENOTDIR && ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return FileError::kLink;
  return error;
}

}  // namespace

COutputDirectory::COutputDirectory(std::string path, bool makeMissing)
    : m_path(WithSeparator(std::move(path))), m_makeMissing(makeMissing) {}

COutputDirectory::COutputDirectory(std::shared_ptr<COutputDirectory> parent, std::string name)
    : m_parent(std::move(parent)), m_name(std::move(name)), m_path(m_parent->Path() + m_name + '/') {}

COutputDirectory::~COutputDirectory() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

int COutputDirectory::Look(bool& exists) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  const int error = LookLocked();
  exists = m_existed;
  return error;
}

int COutputDirectory::LookLocked() {
  if (m_looked) return m_lookError;
  m_looked = true;
  int error = 0;
  if (m_parent == nullptr) {
    // The user named it: a link here is followed.
    m_descriptor = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0) error = errno;
  } else {
    bool parentExists = false;
    error = m_parent->Look(parentExists);
    // Below a level that was not there, nothing can be there that this run did not make.
    if (error == 0 && !parentExists) error = ENOENT;
    if (error == 0) error = OpenBelow(m_parent->m_descriptor, m_name, m_descriptor);
  }
  m_existed = error == 0;
  m_lookError = error == ENOENT ? 0 : error;
  return m_lookError;
}

int COutputDirectory::Make(bool pretend) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return MakeLocked(pretend);
}

int COutputDirectory::MakeLocked(bool pretend) {
  if (m_made) return 0;
  if (const int error = LookLocked()) return error;
  if (pretend) {
    if (!m_existed) return m_parent != nullptr ? m_parent->Make(true) : m_makeMissing ? 0 : ENOENT;
    // The checks that creating a file in it makes: search and write rights.
    const int parent = m_parent != nullptr ? m_parent->m_descriptor : AT_FDCWD;
    const char* name = m_parent != nullptr ? m_name.c_str() : m_path.c_str();
    return ::faccessat(parent, name, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  if (m_descriptor < 0) {
    int error = 0;
    if (m_parent == nullptr) {
      if (!m_makeMissing) return ENOENT;
      if (!MakeDirectoryTree(m_path.c_str())) return errno;
      m_descriptor = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (m_descriptor < 0) return errno;
    } else {
      if ((error = m_parent->Make(false)) != 0) return error;
      // Another run may make it at the same moment, which is as good; a link made there is
      // refused when it is opened.
      if (::mkdirat(m_parent->m_descriptor, m_name.c_str(), 0777) != 0 && errno != EEXIST) return errno;
      if ((error = OpenBelow(m_parent->m_descriptor, m_name, m_descriptor)) != 0) return error;
    }
  }
  m_made = true;
  return 0;
}

int COutputDirectory::LookAtEntry(const std::string& name, FileStatus& status) {
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed) return ENOENT;
    descriptor = m_descriptor;
  }
  struct stat info;
  if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  FillStatus(info, status);
  return 0;
}

int COutputDirectory::ReadEntryStart(const std::string& name, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed) return ENOENT;
    descriptor = m_descriptor;
  }
  const int fd = ::openat(descriptor, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : FileError::kNotRegular;
  while (error == 0 && got < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return error;
}
