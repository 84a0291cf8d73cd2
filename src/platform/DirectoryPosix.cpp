/*
 * Keeps a directory as a descriptor plus a path prefix and reaches entries by name relative to
 * that descriptor, so renaming the directory while it is open does not redirect later lookups.
 * Open or OpenWorking comes first; List then gives names that Look, OpenChild, OpenFile and
 * ReadFileStart accept. System calls that fail here are reported by their errno, except that a
 * refused link gets an error of its own.
 */
#include "platform/Directory.h"

#include "platform/FileStatusPosix.h"
#include "platform/NativePath.h"
#include "platform/SourceFilePosix.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

EntryType EntryTypeOf(unsigned char direntType) {
  switch (direntType) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kDirectory;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryType::kOther;
    // Links (DT_LNK) land here, as does DT_UNKNOWN, which some file systems give for every entry;
    // only a stat can settle these.
    default:
      return EntryType::kUnknown;
  }
}

}  // namespace

void CDirectory::Close() {
  // AT_FDCWD is negative, so the working directory is forgotten without closing anything.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool CDirectory::IsOpen() const { return m_fd >= 0 || m_fd == AT_FDCWD; }

Status CDirectory::Open(const std::string& path) {
  Close();
  m_path = NativeWithSeparator(path);
  m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return m_fd >= 0 ? Status() : Fail(errno);
}

void CDirectory::OpenWorking() {
  Close();
  m_path.clear();
  m_fd = AT_FDCWD;
}

Result<CDirectory> CDirectory::OpenChild(const std::string& name, bool followLinks) const {
  CDirectory child;
  // With m_path "src/" and name "lib" the child gets "src/lib/"; after OpenWorking the prefix is
  // empty and it gets "lib/".
  child.m_path = m_path + name + '/';
  child.m_fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (child.m_fd >= 0) return child;
  const int error = errno;
  // Under O_NOFOLLOW a link fails with ELOOP or, because of O_DIRECTORY, with ENOTDIR, which a
  // plain file gives too; the look below tells them apart. The errno was saved first because that
  // look may overwrite it.
  if (followLinks || (error != ELOOP && error != ENOTDIR)) return Fail(error);
  struct stat info;
  if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return Fail(FileError::kLink);
  return Fail(error);
}

Result<std::vector<ListedEntry>> CDirectory::List() const {
  std::vector<ListedEntry> entries;
  // The listing consumes its descriptor; this one stays for the names in it.
  const int listing = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return Fail(errno);
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    const int error = errno;
    ::close(listing);
    return Fail(error);
  }
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand
    // distinguishes them.
    errno = 0;
    const struct dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    ListedEntry listed;
    listed.nativeName = name;
    listed.type = EntryTypeOf(entry->d_type);
    listed.hidden = name[0] == '.';
    entries.push_back(std::move(listed));
  }
  ::closedir(directory);
  if (error != 0) return Fail(error);
  // readdir promises no order, so sorting by bytes makes the result repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.nativeName < b.nativeName; });
  return entries;
}

Result<FileStatus> CDirectory::Look(const std::string& name, bool followLinks) const {
  struct stat info;
  if (::fstatat(m_fd, name.c_str(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  FileStatus status;
  FillStatus(info, status);
  return status;
}

Result<CInputFile> CDirectory::OpenFile(const std::string& name, FileStatus& opened, const FileStatus* looked,
                                        bool keepAccessTime) const {
  return OpenSourceFileAt(m_fd, name.c_str(), opened, looked, keepAccessTime);
}

Result<std::size_t> CDirectory::ReadFileStart(const std::string& name, const FileStatus* looked, void* buffer,
                                              std::size_t size) const {
  // Needed only for the OpenFile call; the caller gets just the byte count.
  FileStatus opened;
  // A first look keeps devices from being opened at all, as OpenFile's does.
  Result<CInputFile> file = looked == nullptr || !looked->isRegular
                                ? OpenFile(name, opened, looked, true)
                                : OpenForReadingAt(m_fd, name.c_str(), true, true);
  if (!file) return file.Why();
  return file->ReadAt(0, buffer, size);
}
