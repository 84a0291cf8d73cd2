// The POSIX side of CDirectory::RemoveOutput and LookAtSelf.
//
// POSIX has no call that removes the file a descriptor holds, only one that removes a name, and
// the name may lead to another file a moment after the check. So the checked name is first
// renamed to a private temporary name in the same directory; whatever the rename moved is then
// looked at by that name. The checked file (see IsCheckedFile) is removed; anything else was
// swapped in meanwhile and is renamed back, replacing nothing.
#include "platform/Directory.h"

#include "platform/FileStatusPosix.h"
#include "platform/InterruptPosix.h"
#include "platform/RenamePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Whether what the rename moved is the file that was checked. Device and inode decide where they
// are the file's own, as on every local Unix file system. FAT has none to give: a FUSE mount of it
// hands out a number per name looked up (so "a.lsp" and "A.lsp", one file, get two), a kernel
// mount one per file read into memory, and SMB without server numbers makes them up too. Each
// keeps the number through a rename while a descriptor holds the file, as the checked one is held
// here, so the number still tells; but a number handed out again to another file is not ruled
// out. So the type and size must match too: a file swapped in, or one that grew or shrank since
// the check, is left alone. Not the modification time: a FUSE mount of FAT sets it when it
// renames a file, so it would never match there.
bool IsCheckedFile(const struct stat& checked, const struct stat& moved) {
  return moved.st_dev == checked.st_dev && moved.st_ino == checked.st_ino &&
         (moved.st_mode & S_IFMT) == (checked.st_mode & S_IFMT) && moved.st_size == checked.st_size;
}

// Up to `size` bytes from the start of the open file.
int ReadStart(int fd, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t read = ::pread(fd, buffer + got, size - got, static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return errno;
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return 0;
}

// What RemoveOutput found and did, and kFailed: it could not be checked or removed, `error` says
// why.
enum class Outcome { kRemoved, kLeft, kReplaced, kFailed };

// The outcome of the rename, look and removal, made without allocating or locking: the
// interruption handler waits for it (see InterruptPosix.h), so an interruption never leaves the
// file under the temporary name nor a swapped-in file without its own.
Outcome RemoveChecked(int directory, const char* name, const char* temporary, const struct stat& checked,
                      int& error) {
  // Where the look and the plain rename stand in for RENAME_NOREPLACE (FAT, SMB), this can at
  // worst replace a file another process made under this process's own temporary name.
  if ((error = RenameWithoutReplacing(directory, name, temporary)) != 0)
    return error == ENOENT ? Outcome::kLeft : Outcome::kFailed;
  struct stat moved;
  if (::fstatat(directory, temporary, &moved, AT_SYMLINK_NOFOLLOW) == 0 && IsCheckedFile(checked, moved)) {
    if (::unlinkat(directory, temporary, 0) == 0) return Outcome::kRemoved;
    error = errno;
    RenameOwnWithoutReplacing(directory, temporary, name);
    return Outcome::kFailed;
  }
  // Whatever it is, it is not the file that was checked; if its name was taken again meanwhile
  // it stays under the temporary one rather than replace anything.
  RenameOwnWithoutReplacing(directory, temporary, name);
  error = 0;
  return Outcome::kReplaced;
}

Outcome RemoveEntry(int directory, const std::string& name, std::size_t headerSize, const OutputCheck& isOutput,
                    bool pretend, int& error) {
  // O_NOFOLLOW: a link is never opened through. O_NONBLOCK: a FIFO swapped in since the look
  // does not hang the open. Without bytes to read, the file is not opened for reading at all.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#ifdef O_PATH
  if (headerSize == 0) flags = O_PATH;
#endif
  const int fd = ::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    // Gone, or no longer a regular file: a link (ELOOP), a socket (ENXIO).
    return error == ENOENT || error == ELOOP || error == ENXIO ? Outcome::kLeft : Outcome::kFailed;
  }
  struct stat checked;
  FileStatus status;
  std::vector<std::uint8_t> start(headerSize);
  std::size_t got = 0;
  Outcome removal = Outcome::kRemoved;
  error = 0;
  if (::fstat(fd, &checked) != 0) {
    error = errno;
    removal = Outcome::kFailed;
  } else if (!S_ISREG(checked.st_mode)) {
    removal = Outcome::kLeft;
  } else if ((error = ReadStart(fd, start.data(), headerSize, got)) != 0) {
    removal = Outcome::kFailed;
  } else if (FillStatus(checked, status), !isOutput(status, start.data(), got)) {
    removal = Outcome::kLeft;
  }
  // A dry run meets what the removal would: renaming in a directory this user cannot write.
  if (removal == Outcome::kRemoved && pretend && ::faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    error = errno;
    removal = Outcome::kFailed;
  }
  if (removal != Outcome::kRemoved || pretend) {
    ::close(fd);
    return removal;
  }
  int slot = -1;
  if ((error = ClaimTemporarySlot(slot)) != 0) {
    ::close(fd);
    return Outcome::kFailed;
  }
  std::string temporary;
  error = MakeTemporaryName(
      slot, directory,
      [&](const char* candidate, int& failure) {
        removal = RemoveChecked(directory, name.c_str(), candidate, checked, failure);
        // Nothing is left under the temporary name for the handler to remove: the file is gone or
        // back under its own name.
        return false;
      },
      temporary);
  if (error != 0 && removal != Outcome::kLeft) removal = Outcome::kFailed;
  ReleaseTemporarySlot(slot);
  ::close(fd);
  return removal;
}

}  // namespace

Result<FileStatus> CDirectory::LookAtSelf() const {
  struct stat info;
  if (::fstat(m_fd, &info) != 0) return Fail(errno);
  FileStatus status;
  FillStatus(info, status);
  return status;
}

Result<Removal> CDirectory::RemoveOutput(const std::string& name, std::size_t headerSize,
                                         const OutputCheck& isOutput, bool pretend) const {
  int error = 0;
  switch (RemoveEntry(m_fd, name, headerSize, isOutput, pretend, error)) {
    case Outcome::kRemoved:
      return Removal::kRemoved;
    case Outcome::kLeft:
      return Removal::kLeft;
    case Outcome::kReplaced:
      return Removal::kReplaced;
    case Outcome::kFailed:
      break;
  }
  return Fail(error);
}
