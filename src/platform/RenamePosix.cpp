#include "platform/RenamePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int RenameNoReplace(int directory, const char* from, const char* to) {
#ifdef SYS_renameat2
  // Called through syscall: older C libraries have no wrapper.
  if (::syscall(SYS_renameat2, directory, from, directory, to, RENAME_NOREPLACE) == 0) return 0;
  return errno == EINVAL ? ENOSYS : errno;
#else
  (void)directory;
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

int RenameWithoutReplacing(int directory, const char* from, const char* to) {
  const int error = RenameNoReplace(directory, from, to);
  if (error != ENOSYS) return error;
  if (::linkat(directory, from, directory, to, 0) != 0) return errno;
  ::unlinkat(directory, from, 0);
  return 0;
}
