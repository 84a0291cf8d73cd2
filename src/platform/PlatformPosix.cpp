/*
 * Implements the platform calls on POSIX: text conversion, file and directory access, clock and
 * random bytes. Native paths stay as raw bytes, and text passes through ToNativePath or
 * NameFromNative where the two meet. File calls report failure by return value with the cause in
 * errno, so cleanup after an error saves errno and puts it back. FillStatus is the one place where
 * a stat result becomes a FileStatus, which lets IsUnchanged compare a stream with what
 * OpenSourceFileAt recorded.
 */
#include "platform/Platform.h"
#include "platform/FileStatusPosix.h"

#include <wx/strconv.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <dirent.h>
#include <ctime>
#include <unistd.h>

bool IsOptionPrefix(wxChar first) { return first == wxT('-'); }

bool IsValidPathArgument(const wxString& /*argument*/) { return true; }

std::vector<wxString> ProcessArguments(int argc, char** argv) {
  std::vector<wxString> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.emplace_back();
    // The result is ignored on purpose of position: an argument that does not convert still takes
    // its slot, so indexes match argv.
    ConvertArgument(argv[i], arguments.back());
  }
  return arguments;
}

// The pointer belongs to the C environment: do not free it, and a later change to the environment
// may invalidate it. Null when unset.
const char* GetEnvironmentValue(const char* name) { return std::getenv(name); }

bool ConvertArgument(const char* argument, wxString& out) {
  out = wxString(argument, *wxConvFileName);
  // Converting back proves that nothing was lost: false means the text in out does not reproduce
  // the original bytes and cannot stand for the same file name.
  const wxCharBuffer back = out.fn_str();
  return back.data() != nullptr && std::strcmp(back.data(), argument) == 0;
}

std::string ConsoleBytes(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  // A failed conversion yields length 0, just as empty text does; only text.empty() tells them
  // apart.
  if (bytes.length() > 0 || text.empty()) return std::string(bytes.data(), bytes.length());
  // A character UTF-8 cannot hold (a lone surrogate) would lose the whole line; replace it.
  std::string out;
  for (wxUniChar c : text) {
    const wxScopedCharBuffer one = wxString(c).utf8_str();
    out += one.length() > 0 ? std::string(one.data(), one.length()) : std::string("?");
  }
  return out;
}

bool ToNativePath(const wxString& path, std::string& out) {
  const wxCharBuffer bytes = path.fn_str();
  // Empty bytes from non-empty text mean that the conversion failed, not that the path is empty.
  if (bytes.data() == nullptr || (bytes.length() == 0 && !path.empty())) return false;
  out.assign(bytes.data(), bytes.length());
  // An embedded NUL would cut the path short in the system calls, which would then act on another
  // file.
  return out.find('\0') == std::string::npos;
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

bool ReadSmallFile(const char* path, std::size_t limit, std::string& content, bool& othersMayRead) {
  content.clear();
  // Never blocks on a FIFO and never reads a device without end.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const bool looked = ::fstat(fd, &info) == 0;
  if (!looked || !S_ISREG(info.st_mode)) {
    const int error = !looked ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return false;
  }
  // Mode 0640 or 0604 gives true, 0600 gives false. The flag is left untouched when the function
  // fails before this point.
  othersMayRead = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
  // One byte more than the limit reveals a longer file: with limit 100, a 5000-byte file returns
  // true with 101 bytes, so the caller must compare the size with the limit.
  content.resize(limit + 1);
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = ::read(fd, &content[got], content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      content.clear();
      errno = error;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  content.resize(got);
  return true;
}

bool IsWritableDirectory(const char* path) {
  struct stat info;
  // Making an entry needs search permission as well as write permission. access() judges by the
  // real user ID, not the effective one.
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

namespace {

// One level; also true when the level exists as a directory, whatever mkdir said about it.
bool MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // The stat below may overwrite errno, yet MakeDirectoryTree decides by the error of mkdir.
  const int error = errno;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = error;
  return false;
}

}  // namespace

void FillStatus(const struct stat& info, FileStatus& status) {
  status.identity.device = static_cast<std::uint64_t>(info.st_dev);
  status.identity.inode = static_cast<std::uint64_t>(info.st_ino);
  status.isRegular = S_ISREG(info.st_mode);
  status.isDirectory = S_ISDIR(info.st_mode);
  // True only for info from a call that does not follow links, such as lstat; stat and fstat on an
  // opened file describe the target.
  status.isLink = S_ISLNK(info.st_mode);
  status.permissions = static_cast<std::uint32_t>(info.st_mode & 0777);
  status.owner = static_cast<std::uint32_t>(info.st_uid);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  status.size = static_cast<std::int64_t>(info.st_size);
  status.modified.seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  status.modified.nanoseconds = static_cast<std::int32_t>(info.st_mtim.tv_nsec);
}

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
    default:
      // Symbolic links land here too, as do file systems that report no type: the entry alone does
      // not tell what a link leads to.
      return EntryType::kUnknown;
  }
}

bool GetFileStatus(const char* path, FileStatus& status) {
  struct stat info;
  if (::stat(path, &info) != 0) return false;
  FillStatus(info, status);
  return true;
}

bool ListDirectory(const char* path, std::vector<ListedEntry>& entries) {
  entries.clear();
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return false;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand
    // separates the two.
    errno = 0;
    const struct dirent* entry = ::readdir(directory);
    if (entry == nullptr) break;
    // Skips "." and ".." together with every hidden name.
    if (entry->d_name[0] == '.') continue;
    ListedEntry listed;
    listed.nativeName = entry->d_name;
    listed.type = EntryTypeOf(entry->d_type);
    entries.push_back(std::move(listed));
  }
  const int error = errno;
  ::closedir(directory);
  errno = error;
  return error == 0;
}

bool NameFromNative(const std::string& native, wxString& name) {
  name = wxString::FromUTF8(native.data(), native.size());
  if (!name.empty() || native.empty()) return true;
  // Decode what decodes and show the rest byte by byte.
  name.clear();
  for (std::size_t i = 0; i < native.size();) {
    const unsigned char lead = static_cast<unsigned char>(native[i]);
    // The lead byte gives the sequence length. 0 marks bytes that cannot start one: continuation
    // bytes, 0xC0, 0xC1 and 0xF5 upwards.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                                       : 0;
    const wxString piece = length > 0 && i + length <= native.size() ? wxString::FromUTF8(native.data() + i, length)
                                                                      : wxString();
    // Only one byte is consumed on failure, so decoding resumes at the next possible lead: the
    // bytes 61 FF 62 become a\xffb. A sequence cut off by the end is shown byte by byte as well.
    if (piece.empty()) {
      name += wxString::Format(wxT("\\x%02x"), static_cast<unsigned>(lead));
      ++i;
    } else {
      name += piece;
      i += length;
    }
  }
  return false;
}

bool MakeDirectoryTree(const char* path) {
  std::string tree(path);
  while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
  if (tree.empty()) {
    errno = ENOENT;
    return false;
  }
  // Usually only the last level is missing.
  if (MakeDirectory(tree)) return true;
  // ENOENT means that a parent is missing; creating parents would not cure any other error.
  if (errno != ENOENT) return false;
  // Starting at 1 skips the root slash: "/a/b/c" makes "/a", then "/a/b", and the last level
  // follows after the loop. In "a//b" the second slash is passed over, since its level was just
  // made.
  for (std::size_t slash = tree.find('/', 1); slash != std::string::npos; slash = tree.find('/', slash + 1)) {
    if (tree[slash - 1] != '/' && !MakeDirectory(tree.substr(0, slash))) return false;
  }
  return MakeDirectory(tree);
}

std::FILE* OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* looked) {
  return OpenSourceFileAt(AT_FDCWD, path, opened, looked, false);
}

std::FILE* OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                            bool keepAccessTime) {
  struct stat info;
  // Returns true for anything but a regular file and sets errno itself. When the stat call before
  // it fails, the short circuit keeps that call's errno instead.
  const auto refuse = [](const struct stat& what) {
    if (S_ISREG(what.st_mode)) return false;
    errno = S_ISDIR(what.st_mode) ? EISDIR : EINVAL;
    return true;
  };
  // A first look keeps devices from being opened at all: opening some has effects of its own.
  if (looked == nullptr || !looked->isRegular) {
    if (::fstatat(directory, name, &info, 0) != 0 || refuse(info)) return nullptr;
  }
  // Non-blocking, so that a FIFO swapped in after that look cannot block the open; what was
  // opened is checked below.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
#ifdef O_NOATIME
  // Only the file's owner (or a privileged process) may ask for it: otherwise EPERM, and the
  // file is opened as usual.
  if (keepAccessTime) fd = ::openat(directory, name, flags | O_NOATIME);
  // Any error other than EPERM, such as ENOENT, is final and stays in errno for the caller.
  if (fd < 0 && (!keepAccessTime || errno == EPERM))
#endif
    fd = ::openat(directory, name, flags);
  if (fd < 0) return nullptr;
  // Reads from a regular file never return early for want of data, so O_NONBLOCK can stay.
  if (::fstat(fd, &info) != 0 || refuse(info)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes both; until then each failure path
  // must close it here.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // Callers read whole chunks; a stream buffer would only copy them twice.
  std::setvbuf(file, nullptr, _IONBF, 0);
  FillStatus(info, opened);
  return file;
}

bool ReadFileStart(std::FILE* file, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  const int fd = ::fileno(file);
  while (got < size) {
    // pread leaves the file position alone, so a later sequential read still starts where it
    // stood. A short file ends with true and got below size.
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool IsUnchanged(std::FILE* file, const FileStatus& opened) {
  struct stat info;
  if (file == nullptr || ::fstat(::fileno(file), &info) != 0) return false;
  FileStatus now;
  FillStatus(info, now);
  // Looks at the open descriptor, not the path, so a file renamed over the old name goes unnoticed
  // here.
  return now.size == opened.size && now.modified == opened.modified;
}


FileTime CurrentFileTime() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  FileTime time;
  time.seconds = static_cast<std::int64_t>(now.tv_sec);
  time.nanoseconds = static_cast<std::int32_t>(now.tv_nsec);
  return time;
}

bool FillRandom(std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
    // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop. After
    // false the buffer may be partly filled and must not be used.
    const ssize_t got = ::getrandom(buffer, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}


