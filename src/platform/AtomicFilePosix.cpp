#include "platform/AtomicFile.h"
#include "platform/FileStatusPosix.h"
#include "platform/InterruptPosix.h"
#include "platform/NativePath.h"
#include "platform/RenamePosix.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether a descriptor can be reached through /proc, where the commit names an unnamed file.
// /proc does not come and go under a running process, so one good look answers for the rest.
bool DescriptorPathReachable(int fd) {
  static std::atomic<bool> reachable{false};
  if (reachable.load(std::memory_order_relaxed)) return true;
  struct stat info;
  if (::stat(DescriptorPath(fd).c_str(), &info) != 0) return false;
  reachable.store(true, std::memory_order_relaxed);
  return true;
}

// How an unnamed file is given its name: straight from its descriptor (AT_EMPTY_PATH), which
// needs CAP_DAC_READ_SEARCH or, since Linux 6.10, being the process that opened it; otherwise
// through /proc. The first link tells which; neither changes while the process runs.
enum LinkForm : int { kFormUnknown, kFormDescriptor, kFormProc };
std::atomic<int> g_linkForm{kFormUnknown};

int LinkThroughProc(int fd, int directory, const char* name) {
  return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the unnamed file `fd` a name: 0, or the error; EEXIST when the name is taken.
int LinkUnnamed(int fd, int directory, const char* name, bool byDescriptor) {
  if (!byDescriptor || g_linkForm.load(std::memory_order_relaxed) == kFormProc)
    return LinkThroughProc(fd, directory, name);
  if (::linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) {
    g_linkForm.store(kFormDescriptor, std::memory_order_relaxed);
    return 0;
  }
  // A process that may not link by descriptor gets ENOENT, as does one whose directory is gone;
  // only the form through /proc tells them apart.
  const int error = errno;
  if (error != ENOENT || g_linkForm.load(std::memory_order_relaxed) == kFormDescriptor) return error;
  const int again = LinkThroughProc(fd, directory, name);
  if (again == 0) g_linkForm.store(kFormProc, std::memory_order_relaxed);
  return again;
}

// Neither changes while the process runs; asking once saves a system call per file.
const uid_t g_effectiveUser = ::geteuid();

// A stat record with what the caller's look kept of it.
struct stat StatOf(const FileStatus& status) {
  struct stat info {};
  info.st_mode = static_cast<mode_t>(status.permissions) |
                 (status.isLink ? S_IFLNK : status.isDirectory ? S_IFDIR : status.isRegular ? S_IFREG : S_IFIFO);
  info.st_uid = static_cast<uid_t>(status.owner);
  info.st_gid = static_cast<gid_t>(status.group);
  return info;
}

// 0 when this process may write the file `target` that `name` leads to, as access(2) tells,
// without asking the system in the usual cases; otherwise why not.
int WriteRefusal(int directory, const char* name, const struct stat& target) {
  const uid_t user = g_effectiveUser;
  if (user == 0) return 0;
  if (target.st_uid == user) return (target.st_mode & S_IWUSR) != 0 ? 0 : EACCES;
  return ::faccessat(directory, name, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// What Open refuses about the entry `entry` found at the destination: what plain opening for
// writing would refuse (links followed; only a link needs a second look), and what is no earlier
// output. 0 when it may be replaced (if replacing is allowed at all).
int CheckPresent(int directory, const char* name, const struct stat& entry, bool replace) {
  struct stat target = entry;
  const bool reached = !S_ISLNK(entry.st_mode) || ::fstatat(directory, name, &target, 0) == 0;
  if (reached && S_ISDIR(target.st_mode)) return EISDIR;
  // A device, FIFO or socket is never replaced.
  if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return FileError::kNotRegular;
  if (reached) {
    if (const int error = WriteRefusal(directory, name, target)) return error;
  }
  return replace ? 0 : EEXIST;
}

// The owner first: changing it may clear permission bits that were set before. 0 or the error.
int KeepOwnerAndPermissions(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    // Only a privileged process may give a file away (EPERM), and an owner outside this user
    // namespace cannot be set at all (EINVAL): then keep at least the group, if the process is in it.
    if (errno != EPERM && errno != EINVAL) return errno;
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM && errno != EINVAL) return errno;
  }
  return ::fchmod(fd, replaced.st_mode & 0777) == 0 ? 0 : errno;
}

}  // namespace

Status CAtomicFile::CheckDestination(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy) {
  if (Status made = directory.Make(true); !made) return made;
  if (name.empty()) return ::Fail(EISDIR);
  if (policy.existing == nullptr) return Status();
  return StatusOf(
      CheckPresent(directory.Descriptor(), name.c_str(), StatOf(*policy.existing), policy.replaceExisting));
}

Status CAtomicFile::Open(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy) {
  Begin(policy);
  m_name = name;
  if (const Status made = directory.Make(); !made) return Fail(made.Error());
  m_directory = directory.Descriptor();
  // The entry itself: a symbolic link is replaced, never written through.
  struct stat entry;
  bool present = false;
  if (policy.existing != nullptr) {
    present = true;
    entry = StatOf(*policy.existing);
  } else if (!m_absent) {
    present = ::fstatat(m_directory, m_name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  }
  m_present = present;
  if (m_name.empty()) return Fail(EISDIR);
  if (present) {
    if (const int error = CheckPresent(m_directory, m_name.c_str(), entry, m_replace)) return Fail(error);
  }
  // A replaced regular file keeps its owner, group and permissions; they are checked at the
  // commit, where the file is looked at anyway, and set only when the new file differs. A file
  // that goes to another owner gets its permissions after its owner; until then only this
  // process's user may open it.
  m_keepOwner = present && S_ISREG(entry.st_mode);
  if (m_keepOwner) FillStatus(entry, m_replacedStatus);
  const std::uint32_t mode = !m_keepOwner                 ? (policy.sourcePermissions & 0777)
                             : entry.st_uid == g_effectiveUser ? (entry.st_mode & 0777)
                                                           : 0600;
  // A file that replaces another needs a name of its own for the rename over it anyway: it has
  // it from the start, so the commit is one rename.
  if (policy.allowUnnamed && !(m_replace && present) && CreateUnnamed(mode)) return Status();
  if (const int error = CreateNamed(mode)) return Fail(error);
  return Status();
}

bool CAtomicFile::CreateUnnamed(std::uint32_t mode) {
#ifdef O_TMPFILE
  // Any refusal (EOPNOTSUPP, EISDIR from kernels that do not know the flag, EINVAL...) leaves the
  // named form, which reports the real problem if there is one.
  const int fd = ::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  // The name is given by the descriptor or through /proc at the commit; where only /proc could
  // give it and /proc is not there, it could not be given at all.
  if (g_linkForm.load(std::memory_order_relaxed) != kFormDescriptor && !DescriptorPathReachable(fd)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_unnamed = true;
  return true;
#else
  (void)mode;
  return false;
#endif
}

int CAtomicFile::CreateNamed(std::uint32_t mode) {
  if (m_slot < 0) {
    if (const int error = ClaimTemporarySlot(m_slot)) return error;
  }
  int fd = -1;
  std::string name;
  const int error = MakeTemporaryName(
      m_slot, m_directory,
      [&](const char* candidate, int& failure) {
        // O_EXCL: a name that is taken (a leftover, a planted link) fails and the next is tried.
        fd = ::openat(m_directory, candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        failure = fd >= 0 ? 0 : errno;
        return fd >= 0;
      },
      name);
  if (error != 0) {
    if (fd >= 0) ::close(fd);
    return error;
  }
  m_fd = fd;
  m_temporary = name;
  m_unnamed = false;
  return 0;
}

bool CAtomicFile::WriteThrough(const char* held, std::size_t heldSize, const char* data, std::size_t size) {
  struct iovec pieces[2];
  int count = 0;
  if (heldSize > 0) pieces[count++] = {const_cast<char*>(held), heldSize};
  if (size > 0) pieces[count++] = {const_cast<char*>(data), size};
  struct iovec* next = pieces;
  while (!m_failed && count > 0) {
    const ssize_t wrote = ::writev(m_fd, next, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      m_failed = true;
      if (m_error == 0) m_error = wrote < 0 ? errno : EIO;
      break;
    }
    // A short write leaves the rest for the next call.
    auto left = static_cast<std::size_t>(wrote);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return !m_failed;
}

Status CAtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return ::Fail(wrote < 0 ? errno : EIO);
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
    offset += static_cast<std::uint64_t>(wrote);
  }
  return Status();
}

Status CAtomicFile::Commit() {
  if (m_fd < 0 || m_failed) return Fail(EBADF);
  if (!Flush()) return Fail(m_error);
  if (m_keepTime) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(m_modified.seconds);
    times[0].tv_nsec = times[1].tv_nsec = m_modified.nanoseconds;
    if (::futimens(m_fd, times) != 0) return Fail(errno);
  }
  // The file is looked at for what it replaces, or for its identity when the caller wants it.
  struct stat written {};
  if ((m_keepOwner || m_learnIdentity) && ::fstat(m_fd, &written) != 0) return Fail(errno);
  if (m_keepOwner) {
    const struct stat replaced = StatOf(m_replacedStatus);
    if (written.st_uid != replaced.st_uid || written.st_gid != replaced.st_gid) {
      if (const int error = KeepOwnerAndPermissions(m_fd, replaced)) return Fail(error);
    } else if ((written.st_mode & 0777) != (replaced.st_mode & 0777)) {
      if (::fchmod(m_fd, replaced.st_mode & 0777) != 0) return Fail(errno);
    }
  }
  if (m_keepOwner || m_learnIdentity) {
    m_written.device = static_cast<std::uint64_t>(written.st_dev);
    m_written.inode = static_cast<std::uint64_t>(written.st_ino);
  }
  if (const int error = m_unnamed ? NameUnnamed() : NameTemporary()) return Fail(error);
  m_temporary.clear();
  Discard();
  return Status();
}

int CAtomicFile::NameTemporary() {
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return errno;
  // Only what was there when Open looked is replaced; anything that appeared since is left alone.
  const int error =
      m_replace && m_present
          ? (::renameat(m_directory, m_temporary.c_str(), m_directory, m_name.c_str()) == 0 ? 0 : errno)
          : RenameOwnWithoutReplacing(m_directory, m_temporary.c_str(), m_name.c_str());
  if (error == 0) DisarmTemporarySlot(m_slot);
  return error;
}

int CAtomicFile::NameUnnamed() {
  // Only a new destination is written unnamed: a name that is taken by now fails with EEXIST.
  if (const int error = LinkUnnamed(m_fd, m_directory, m_name.c_str(), m_linkByDescriptor)) return error;
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) == 0) return 0;
  // Too late for this file, which now has the destination's name: remove it, unless another
  // process has put its own file there meanwhile. Without its identity, a file of this user with
  // one name and this write's size is taken for it.
  const int error = errno;
  struct stat now;
  const bool known = m_written.device != 0 || m_written.inode != 0;
  if (::fstatat(m_directory, m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      (known ? static_cast<std::uint64_t>(now.st_dev) == m_written.device &&
                   static_cast<std::uint64_t>(now.st_ino) == m_written.inode
             : S_ISREG(now.st_mode) && now.st_nlink == 1 && now.st_uid == g_effectiveUser &&
                   static_cast<std::uint64_t>(now.st_size) == m_size))
    ::unlinkat(m_directory, m_name.c_str(), 0);
  return error;
}

void CAtomicFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    ::unlinkat(m_directory, m_temporary.c_str(), 0);
    m_temporary.clear();
  }
  // Released only after the name is gone, and before the directory's descriptor can be reused.
  if (m_slot >= 0) {
    ReleaseTemporarySlot(m_slot);
    m_slot = -1;
  }
  m_directory = -1;
  m_unnamed = false;
  m_buffered = 0;
}
