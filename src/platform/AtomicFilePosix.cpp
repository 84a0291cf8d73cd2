#include "platform/AtomicFile.h"
#include "platform/InterruptPosix.h"

#include <algorithm>
#include <atomic>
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

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
    return;
  }
  directory = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

// Not derived from the destination's name, which may already be as long as a name can be. The
// leading dot keeps the file out of a directory walk that runs meanwhile. The interruption slot
// is held by this file alone, so no other file of the process, on any thread, makes the same
// name at the same time; `attempt` gets past names left by others.
std::string TemporaryName(int slot, int attempt) {
  return ".lspencrypt-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(slot) + "-" +
         std::to_string(attempt) + ".tmp";
}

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

// Gives the unnamed file `fd` a name; fails with EEXIST when the name is taken.
bool LinkUnnamed(int fd, int directory, const char* name) {
  return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0;
}

bool RenameWithoutReplacing(int directory, const char* from, const char* to) {
#ifdef SYS_renameat2
  // Called through syscall: older C libraries have no wrapper.
  if (::syscall(SYS_renameat2, directory, from, directory, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system (or kernel) without the flag: a hard link never replaces either.
  if (::linkat(directory, from, directory, to, 0) != 0) return false;
  ::unlinkat(directory, from, 0);
  return true;
}

// The owner first: changing it may clear permission bits that were set before.
bool KeepOwnerAndPermissions(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    // Only a privileged process may give a file away (EPERM), and an owner outside this user
    // namespace cannot be set at all (EINVAL): then keep at least the group, if the process is in it.
    if (errno != EPERM && errno != EINVAL) return false;
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM && errno != EINVAL) return false;
  }
  return ::fchmod(fd, replaced.st_mode & 0777) == 0;
}

}  // namespace

bool COutputDirectory::Make() {
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (m_made) return true;
  if (!MakeDirectoryTree(m_path.c_str())) return false;
  m_made = true;
  // Without it every output opens the directory by its path, as when no directory is shared.
  m_descriptor = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return true;
}

COutputDirectory::~COutputDirectory() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Fail(int error) {
  Discard();
  if (m_error == 0) m_error = error;
  m_failed = true;
  errno = m_error;
  return false;
}

bool CAtomicFile::Open(const char* destination, const OutputPolicy& policy) {
  Begin(policy);
  std::string directory;
  SplitPath(destination, directory, m_name);
  // The entry itself: a symbolic link is replaced, never written through.
  struct stat entry;
  const bool present = !m_absent && ::lstat(destination, &entry) == 0;
  // What plain opening for writing would refuse is refused here too, links followed. Only a link
  // needs a second look.
  struct stat target = entry;
  const bool exists = present && (!S_ISLNK(entry.st_mode) || ::stat(destination, &target) == 0);
  if (m_name.empty() || (exists && S_ISDIR(target.st_mode))) return Fail(EISDIR);
  if (exists && ::access(destination, W_OK) != 0) return Fail(errno);
  if (present && !m_replace) return Fail(EEXIST);

  // Every name is made relative to this, so all of them land in one directory.
  m_directory = policy.directory != nullptr ? policy.directory->Descriptor() : -1;
  m_ownsDirectory = m_directory < 0;
  if (m_ownsDirectory) m_directory = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (m_directory < 0) return Fail(errno);
  m_slot = ClaimTemporarySlot();
  if (m_slot < 0) return Fail(errno);
  const bool keep = present && S_ISREG(entry.st_mode);
  // A replaced file's permissions come after its owner; until then only the owner may open it.
  const std::uint32_t mode = keep ? 0600 : (policy.sourcePermissions & 0777);
  if (!(policy.allowUnnamed && CreateUnnamed(mode)) && !CreateNamed(mode)) return Fail(errno);
  if (keep && !KeepOwnerAndPermissions(m_fd, entry)) return Fail(errno);
  return true;
}

bool CAtomicFile::CreateUnnamed(std::uint32_t mode) {
#ifdef O_TMPFILE
  // Any refusal (EOPNOTSUPP, EISDIR from kernels that do not know the flag, EINVAL...) leaves the
  // named form, which reports the real problem if there is one.
  const int fd = ::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  // The name is given through /proc at the commit; without /proc it could not be given at all.
  if (!DescriptorPathReachable(fd)) {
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

bool CAtomicFile::CreateNamed(std::uint32_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(m_slot, attempt);
    if (!ArmTemporarySlot(m_slot, m_directory, name.c_str())) return false;
    // O_EXCL: a name that is taken (a leftover, a planted link) fails and the next is tried.
    const int fd = ::openat(m_directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = name;
      m_unnamed = false;
      return true;
    }
    const int error = errno;
    DisarmTemporarySlot(m_slot);
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
}

bool CAtomicFile::WriteThrough(const char* data, std::size_t size) {
  while (!m_failed && size > 0) {
    const ssize_t wrote = ::write(m_fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      m_failed = true;
      if (m_error == 0) m_error = wrote < 0 ? errno : EIO;
    } else {
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
  }
  return !m_failed;
}


bool CAtomicFile::Commit() {
  if (m_fd < 0 || m_failed) return Fail(EBADF);
  if (!Flush()) return Fail(m_error);
  if (m_keepTime) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(m_modified.seconds);
    times[0].tv_nsec = times[1].tv_nsec = m_modified.nanoseconds;
    if (::futimens(m_fd, times) != 0) return Fail(errno);
  }
  if (!(m_unnamed ? NameUnnamed() : NameTemporary())) return Fail(errno);
  m_temporary.clear();
  Discard();
  return true;
}

bool CAtomicFile::NameTemporary() {
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return false;
  const bool named = m_replace ? ::renameat(m_directory, m_temporary.c_str(), m_directory, m_name.c_str()) == 0
                               : RenameWithoutReplacing(m_directory, m_temporary.c_str(), m_name.c_str());
  if (named) DisarmTemporarySlot(m_slot);
  return named;
}

bool CAtomicFile::NameUnnamed() {
  // Straight to the destination when it is free. Otherwise, when replacing is allowed, a
  // temporary name first, renamed over the destination in one step.
  struct stat written;
  if (::fstat(m_fd, &written) != 0) return false;
  if (LinkUnnamed(m_fd, m_directory, m_name.c_str())) {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) == 0) return true;
    // Too late for this file, which now has the destination's name: remove it, unless another
    // process has put its own file there meanwhile.
    const int error = errno;
    struct stat now;
    if (::fstatat(m_directory, m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == written.st_dev &&
        now.st_ino == written.st_ino)
      ::unlinkat(m_directory, m_name.c_str(), 0);
    errno = error;
    return false;
  }
  if (errno != EEXIST || !m_replace) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(m_slot, attempt);
    if (!ArmTemporarySlot(m_slot, m_directory, name.c_str())) return false;
    if (LinkUnnamed(m_fd, m_directory, name.c_str())) {
      m_temporary = name;
      return NameTemporary();
    }
    const int error = errno;
    DisarmTemporarySlot(m_slot);
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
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
  if (m_directory >= 0) {
    if (m_ownsDirectory) ::close(m_directory);
    m_directory = -1;
  }
  m_unnamed = false;
  m_buffered = 0;
}
