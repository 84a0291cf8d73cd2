/*
 * Turns stat records into the platform's own file status and reads the wall clock. LookAtPath
 * follows links through stat and passes the record to FillStatus, which has external linkage so
 * that other POSIX files can convert records of their own.
 */
#include "platform/FileStatus.h"
#include "platform/FileStatusPosix.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>

void FillStatus(const struct stat& info, FileStatus& status) {
  status.identity.device = static_cast<std::uint64_t>(info.st_dev);
  status.identity.inode = static_cast<std::uint64_t>(info.st_ino);
  status.isRegular = S_ISREG(info.st_mode);
  status.isDirectory = S_ISDIR(info.st_mode);
  // Stays false for a record from stat, which describes a link's target; it takes a record from
  // lstat or the like.
  status.isLink = S_ISLNK(info.st_mode);
  // Drops the file type, set-id and sticky bits: 0104755 becomes 0755.
  status.permissions = static_cast<std::uint32_t>(info.st_mode & 0777);
  status.owner = static_cast<std::uint32_t>(info.st_uid);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  status.size = static_cast<std::int64_t>(info.st_size);
  status.modified.seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  status.modified.nanoseconds = static_cast<std::int32_t>(info.st_mtim.tv_nsec);
  status.changed.seconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
  status.changed.nanoseconds = static_cast<std::int32_t>(info.st_ctim.tv_nsec);
}

Result<FileStatus> LookAtPath(const char* path) {
  struct stat info;
  if (::stat(path, &info) != 0) return Fail(errno);
  FileStatus status;
  FillStatus(info, status);
  return status;
}

FileTime CurrentFileTime() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  FileTime time;
  time.seconds = static_cast<std::int64_t>(now.tv_sec);
  time.nanoseconds = static_cast<std::int32_t>(now.tv_nsec);
  return time;
}
