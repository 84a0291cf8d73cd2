/*
 * Opens the path, checks the type on the open descriptor so a swapped path cannot matter, then
 * reads to the end or to limit + 1 bytes.
 */
#include "platform/SmallFile.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Result<SmallFile> LoadSmallFile(const char* path, std::size_t limit) {
  SmallFile file;
  std::string& content = file.content;
  // Never blocks on a FIFO and never reads a device without end.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct stat info;
  const int looked = ::fstat(fd, &info) != 0          ? errno
                     : S_ISREG(info.st_mode)           ? 0
                     : S_ISDIR(info.st_mode)           ? EISDIR
                                                       : FileError::kNotRegular;
  if (looked != 0) {
    ::close(fd);
    return Fail(looked);
  }
  file.othersMayRead = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
  // With a limit of 4096 this makes room for 4097 bytes, and a longer file fills them all.
  content.resize(limit + 1);
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = ::read(fd, &content[got], content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return Fail(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Cuts the unfilled tail; an empty file gives an empty string.
  content.resize(got);
  return file;
}
