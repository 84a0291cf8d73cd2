/*
 * Sets the modification time through the open descriptor with futimens.
 */
#include "platform/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

Status SetModifiedTime(const CInputFile& file, const FileTime& time) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // With this marker futimens ignores tv_sec and keeps the access time.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = time.nanoseconds;
  return StatusOf(::futimens(static_cast<int>(file.Native()), times) == 0 ? 0 : errno);
}
