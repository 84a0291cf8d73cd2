#include "platform/OutputDirectory.h"

#include "platform/DirectoryTree.h"
#include "platform/FileStatusPosix.h"
#include "platform/NativePath.h"
#include "platform/SourceFilePosix.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

COutputDirectory::~COutputDirectory() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

int COutputDirectory::LookAtRoot() {
  m_descriptor = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return m_descriptor >= 0 ? 0 : errno;
}

int COutputDirectory::LookAtLevel() { return OpenBelow(m_parent->m_descriptor, m_name, m_descriptor); }

int COutputDirectory::CheckWritable() {
  // The checks that creating a file in it makes: search and write rights.
  const int parent = m_parent != nullptr ? m_parent->m_descriptor : AT_FDCWD;
  const char* name = m_parent != nullptr ? m_name.c_str() : m_path.c_str();
  return ::faccessat(parent, name, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int COutputDirectory::MakeRoot() {
  if (m_descriptor >= 0) return 0;
  if (const int error = CreateDirectoryTree(m_path.c_str()).Error()) return error;
  return LookAtRoot();
}

int COutputDirectory::MakeLevel() {
  // Held open since it was looked at: nothing can swap it for a link any more.
  if (m_descriptor >= 0) return 0;
  // Another run may make it at the same moment, which is as good; a link made there is refused
  // when it is opened.
  if (::mkdirat(m_parent->m_descriptor, m_name.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return LookAtLevel();
}

Result<FileIdentity> COutputDirectory::Identify() {
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    descriptor = m_descriptor;
  }
  if (descriptor < 0) return Fail(ENOENT);
  struct stat info;
  if (::fstat(descriptor, &info) != 0) return Fail(errno);
  FileStatus status;
  FillStatus(info, status);
  return status.identity;
}

Result<FileStatus> COutputDirectory::LookAtEntry(const std::string& name) {
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed) return Fail(ENOENT);
    descriptor = m_descriptor;
  }
  struct stat info;
  if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  FileStatus status;
  FillStatus(info, status);
  return status;
}

Result<CInputFile> COutputDirectory::OpenEntryForReading(const std::string& name, FileStatus& opened,
                                                         const FileStatus* looked) {
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed) return Fail(ENOENT);
    descriptor = m_descriptor;
  }
  return OpenSourceFileAt(descriptor, name.c_str(), opened, looked, true, false);
}

Result<std::size_t> COutputDirectory::ReadEntryStart(const std::string& name, void* buffer, std::size_t size,
                                                     const FileStatus* /*looked*/) {
  int descriptor = -1;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed) return Fail(ENOENT);
    descriptor = m_descriptor;
  }
  // Open, read, close and nothing else: a read at an offset fails on a directory, FIFO or
  // socket, so what was opened needs no look; a device's first bytes are no output's.
  Result<CInputFile> file = OpenForReadingAt(descriptor, name.c_str(), true, false);
  if (!file) return file.Why();
  return file->ReadAt(0, buffer, size);
}
