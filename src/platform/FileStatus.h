#pragma once
// What one look at a path tells: which file it is, what kind, its size, permissions and time.

#include "platform/Result.h"

#include <cstdint>

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// A point in time at the file system's own resolution.
struct FileTime {
  std::int64_t seconds = 0;  // since the epoch
  std::int32_t nanoseconds = 0;
  bool operator<(const FileTime& other) const {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
  bool operator==(const FileTime& other) const {
    return seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
};

// What one look at a path tells, symbolic links followed unless the look says otherwise.
struct FileStatus {
  FileIdentity identity;
  bool isRegular = false;
  bool isDirectory = false;
  bool isLink = false;  // only from a look that does not follow links
  std::uint32_t permissions = 0;  // read, write and execute bits for owner, group and others
  std::uint32_t owner = 0;        // user and group ids; 0 where the system has none
  std::uint32_t group = 0;
  std::int64_t size = 0;
  FileTime modified;
  // When the file's content or status last changed (st_ctime). Unlike the modification time no
  // one can set it back, so it tells a file changed in place with its time restored. Zero where
  // the look cannot tell (on Windows).
  FileTime changed;
};

// Looks at the native `path`, links followed.
Result<FileStatus> LookAtPath(const char* path);

// True when two looks at paths saw the same file, whatever the paths' spelling. A device or
// pipe, which has no identity, is never the same.
inline bool IsSameFile(const FileStatus& first, const FileStatus& second) {
  return first.identity == second.identity && (first.identity.device != 0 || first.identity.inode != 0);
}

// The current time at full precision, on the clock file modification times use.
FileTime CurrentFileTime();
