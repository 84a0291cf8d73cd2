#include "platform/RenamePosix.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

int SystemRenameNoReplace(int directory, const char* from, const char* to) {
#ifdef SYS_renameat2
  // Called through syscall: older C libraries have no wrapper.
  return ::syscall(SYS_renameat2, directory, from, directory, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
  (void)directory;
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

int SystemLink(int directory, const char* from, const char* to) {
  return ::linkat(directory, from, directory, to, 0) == 0 ? 0 : errno;
}

int SystemUnlink(int directory, const char* name) { return ::unlinkat(directory, name, 0) == 0 ? 0 : errno; }

int SystemLook(int directory, const char* name) {
  struct stat info;
  return ::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int SystemRename(int directory, const char* from, const char* to) {
  return ::renameat(directory, from, directory, to) == 0 ? 0 : errno;
}

// "Operation not supported", under either of its names (one value on Linux).
bool NotSupported(int error) {
#if ENOTSUP != EOPNOTSUPP
  if (error == ENOTSUP) return true;
#endif
  return error == EOPNOTSUPP;
}

// The last step. A name that cannot be looked at is not taken for free.
int RenameIfFree(int directory, const char* from, const char* to, const RenameCalls& calls) {
  const int look = calls.look(directory, to);
  if (look == 0) return EEXIST;
  if (look != ENOENT) return look;
  return calls.rename(directory, from, to);
}

}  // namespace

const RenameCalls kSystemRenameCalls{SystemRenameNoReplace, SystemLink, SystemUnlink, SystemLook, SystemRename};

bool RenameFlagUnsupported(int error) {
  // ENOSYS: no such call (an old kernel, or a filter that hides it). EINVAL: a file system
  // without the flag; FUSE gives it for every daemon that has no rename with flags. With two
  // plain names in one directory and this flag alone there is nothing else EINVAL could mean.
  // EPERM is never taken for it: that is a sticky directory or an immutable file, which the
  // plain rename would meet as well.
  return error == ENOSYS || error == EINVAL || NotSupported(error);
}

bool HardLinkUnsupported(int error) {
  // EPERM is what FAT (and a FUSE mount of it) gives for any hard link. It is also what a link to
  // another user's file gives under protected_hardlinks, or one to an immutable file; neither
  // applies to this process's own temporary file, and a real refusal makes the rename that
  // follows fail as well. EMLINK: a file system that allows a file no second name.
  return error == EPERM || error == ENOSYS || error == EMLINK || NotSupported(error);
}

int RenameNoReplace(int directory, const char* from, const char* to, const RenameCalls& calls) {
  const int error = calls.renameNoReplace(directory, from, to);
  return RenameFlagUnsupported(error) ? ENOSYS : error;
}

int RenameWithoutReplacing(int directory, const char* from, const char* to, const RenameCalls& calls) {
  const int error = RenameNoReplace(directory, from, to, calls);
  return error == ENOSYS ? RenameIfFree(directory, from, to, calls) : error;
}

int RenameOwnWithoutReplacing(int directory, const char* from, const char* to, const RenameCalls& calls) {
  int error = RenameNoReplace(directory, from, to, calls);
  if (error != ENOSYS) return error;
  // A link never replaces either; the old name is this process's own, so nobody can have put
  // another file under it before it is removed.
  error = calls.link(directory, from, to);
  if (error == 0) {
    calls.unlink(directory, from);
    return 0;
  }
  return HardLinkUnsupported(error) ? RenameIfFree(directory, from, to, calls) : error;
}
