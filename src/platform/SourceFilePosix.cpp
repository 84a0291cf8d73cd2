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

Result<CInputFile> OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* looked) {
  return OpenSourceFileAt(AT_FDCWD, path, opened, looked, false);
}

Result<CInputFile> OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                                    bool keepAccessTime, bool followLinks) {
  struct stat info;
  // A first look keeps devices from being opened at all: opening some has effects of its own.
  // An entry of the destination tree is opened without one: only this tool's outputs belong
  // there, a link is refused by the open itself, and what was opened is checked below.
  if (followLinks && (looked == nullptr || !looked->isRegular)) {
    const int error = ::fstatat(directory, name, &info, 0) != 0 ? errno : RefusalOf(info);
    if (error != 0) return Fail(error);
  }
  Result<CInputFile> file = OpenForReadingAt(directory, name, keepAccessTime, followLinks);
  if (!file) return file;
  // Reads from a regular file never return early for want of data, so O_NONBLOCK can stay.
  const int error = ::fstat(static_cast<int>(file->Native()), &info) != 0 ? errno : RefusalOf(info);
  if (error != 0) return Fail(error);
  FillStatus(info, opened);
  return file;
}

Result<CInputFile> OpenForReadingAt(int directory, const char* name, bool keepAccessTime, bool followLinks) {
  // Non-blocking, so that a FIFO swapped in after a look cannot block the open.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  int fd = -1;
  int error = 0;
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
  // Opening a socket fails so (and a device without its driver): what is no regular file.
  if (fd < 0) return Fail(error == ENXIO ? FileError::kNotRegular : error);
  return CInputFile(fd);
}

bool IsUnchanged(const CInputFile& file, const FileStatus& opened) {
  struct stat info;
  if (!file.IsOpen() || ::fstat(static_cast<int>(file.Native()), &info) != 0) return false;
  FileStatus now;
  FillStatus(info, now);
  // As tar tells "file changed as we read it": the status change time catches a change whose
  // writer put the modification time back.
  return now.size == opened.size && now.modified == opened.modified && now.changed == opened.changed;
}
