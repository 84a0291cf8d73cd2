#include "platform/SourceFile.h"
#include "platform/FileStatusPosix.h"
#include "platform/SourceFilePosix.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 0 for a regular file; what opening anything else as a source fails with.
int RefusalOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return 0;
  if (S_ISLNK(info.st_mode)) return FileError::kLink;
  return S_ISDIR(info.st_mode) ? EISDIR : FileError::kNotRegular;
}

}  // namespace

std::FILE* OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* looked, int& error) {
  return OpenSourceFileAt(AT_FDCWD, path, opened, looked, false, error);
}

std::FILE* OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                            bool keepAccessTime, int& error, bool followLinks) {
  struct stat info;
  // A first look keeps devices from being opened at all: opening some has effects of its own.
  if (looked == nullptr || !looked->isRegular) {
    error = ::fstatat(directory, name, &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0 ? errno : RefusalOf(info);
    if (error != 0) return nullptr;
  }
  // Non-blocking, so that a FIFO swapped in after that look cannot block the open; what was
  // opened is checked below.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  int fd = -1;
  error = 0;
#ifdef O_NOATIME
  // Only the file's owner (or a privileged process) may ask for it: otherwise EPERM, and the
  // file is opened as usual.
  if (keepAccessTime) {
    fd = ::openat(directory, name, flags | O_NOATIME);
    if (fd < 0) error = errno;
  }
  if (fd < 0 && (!keepAccessTime || error == EPERM))
#endif
  {
    fd = ::openat(directory, name, flags);
    error = fd < 0 ? errno : 0;
  }
  if (fd < 0) return nullptr;
  // Reads from a regular file never return early for want of data, so O_NONBLOCK can stay.
  error = ::fstat(fd, &info) != 0 ? errno : RefusalOf(info);
  if (error != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  // Callers read whole chunks; a stream buffer would only copy them twice.
  std::setvbuf(file, nullptr, _IONBF, 0);
  FillStatus(info, opened);
  return file;
}

bool IsUnchanged(std::FILE* file, const FileStatus& opened) {
  struct stat info;
  if (file == nullptr || ::fstat(::fileno(file), &info) != 0) return false;
  FileStatus now;
  FillStatus(info, now);
  // As tar tells "file changed as we read it": the status change time catches a change whose
  // writer put the modification time back.
  return now.size == opened.size && now.modified == opened.modified && now.changed == opened.changed;
}
