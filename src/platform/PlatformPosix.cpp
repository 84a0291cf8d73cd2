#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <dirent.h>
#include <ctime>
#include <unistd.h>

bool IsOptionPrefix(wxChar first) { return first == wxT('-'); }

std::vector<wxString> ProcessArguments(int argc, char** argv) {
  std::vector<wxString> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.emplace_back();
    ConvertArgument(argv[i], arguments.back());
  }
  return arguments;
}

const char* GetEnvironmentValue(const char* name) { return std::getenv(name); }

bool ConvertArgument(const char* argument, wxString& out) {
  out = wxString(argument, *wxConvFileName);
  const wxCharBuffer back = out.fn_str();
  return back.data() != nullptr && std::strcmp(back.data(), argument) == 0;
}

std::string ConsoleBytes(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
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
  if (bytes.data() == nullptr || (bytes.length() == 0 && !path.empty())) return false;
  out.assign(bytes.data(), bytes.length());
  return out.find('\0') == std::string::npos;
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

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
  othersMayRead = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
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

bool IsReadable(const char* path) { return ::access(path, R_OK) == 0; }

bool IsWritableDirectory(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

bool GetFileStatus(const char* path, FileStatus& status) {
  struct stat info;
  if (::stat(path, &info) != 0) return false;
  status.identity.device = static_cast<std::uint64_t>(info.st_dev);
  status.identity.inode = static_cast<std::uint64_t>(info.st_ino);
  status.isRegular = S_ISREG(info.st_mode);
  status.isDirectory = S_ISDIR(info.st_mode);
  status.permissions = static_cast<std::uint32_t>(info.st_mode & 0777);
  status.size = static_cast<std::int64_t>(info.st_size);
  status.modified.seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  status.modified.nanoseconds = static_cast<std::int32_t>(info.st_mtim.tv_nsec);
  return true;
}

bool ListDirectory(const char* path, std::vector<ListedEntry>& entries) {
  entries.clear();
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return false;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(directory);
    if (entry == nullptr) break;
    if (entry->d_name[0] == '.') continue;
    ListedEntry listed;
    listed.nativeName = entry->d_name;
    switch (entry->d_type) {
      case DT_REG:
        listed.type = EntryType::kFile;
        break;
      case DT_DIR:
        listed.type = EntryType::kDirectory;
        break;
      case DT_FIFO:
      case DT_SOCK:
      case DT_CHR:
      case DT_BLK:
        listed.type = EntryType::kOther;
        break;
      default:
        listed.type = EntryType::kUnknown;
        break;
    }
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
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                                       : 0;
    const wxString piece = length > 0 && i + length <= native.size() ? wxString::FromUTF8(native.data() + i, length)
                                                                      : wxString();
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

std::string SystemErrorText(int error) { return std::strerror(error); }

FileTime CurrentFileTime() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  FileTime time;
  time.seconds = static_cast<std::int64_t>(now.tv_sec);
  time.nanoseconds = static_cast<std::int32_t>(now.tv_nsec);
  return time;
}

bool IsSameFile(const char* first, const char* second) {
  // The second is usually a destination that does not exist yet: look at it first.
  FileStatus b;
  FileStatus a;
  return GetFileStatus(second, b) && GetFileStatus(first, a) && a.identity == b.identity;
}

bool FillRandom(std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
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

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

long ProcessId() {
  static const long id = static_cast<long>(::getpid());
  return id;
}


}  // namespace

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const char* destination, const OutputPolicy& policy) {
  Discard();
  m_error = 0;
  m_destination = destination;
  m_replaceExisting = policy.replaceExisting;
  // An existing destination that plain opening for writing would refuse (a directory, a file
  // without write permission) is refused here too; a writable one keeps its permissions.
  struct stat existing;
  const bool exists = ::stat(destination, &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    m_error = EISDIR;
    return false;
  }
  if (exists && ::access(destination, W_OK) != 0) {
    m_error = errno;
    return false;
  }
  // Not derived from the destination's name, which may already be as long as a name can be.
  const std::string prefix = DirectoryOf(m_destination) + "/.lspencrypt-" + std::to_string(ProcessId()) + "-";
  static unsigned long counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A leading dot keeps the file out of a directory walk that runs meanwhile. O_EXCL makes
    // a name that is taken (or a planted link) fail, and the next number is tried.
    const std::string name = prefix + std::to_string(++counter) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      m_error = errno;
      return false;
    }
    if (exists && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
    m_fd = fd;
    m_temporary = name;
    m_failed = false;
    m_buffered = 0;
    return true;
  }
  m_error = EEXIST;
  return false;
}

bool CAtomicFile::WriteThrough(const char* data, std::size_t size) {
  while (!m_failed && size > 0) {
    const ssize_t wrote = ::write(m_fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      m_failed = true;
      m_error = wrote < 0 ? errno : ENOSPC;
    } else {
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
  }
  return !m_failed;
}

bool CAtomicFile::Flush() {
  const std::size_t size = m_buffered;
  m_buffered = 0;
  return WriteThrough(m_buffer.data(), size);
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed) return false;
  const char* bytes = static_cast<const char*>(data);
  if (m_buffered + size > kBufferSize && !Flush()) return false;
  if (size >= kBufferSize) return WriteThrough(bytes, size);
  std::copy(bytes, bytes + size, m_buffer.data() + m_buffered);
  m_buffered += size;
  return true;
}

bool CAtomicFile::Commit() {
  if (m_fd < 0) return false;
  const bool flushed = Flush();
  const bool closed = ::close(m_fd) == 0;
  if (!closed && m_error == 0) m_error = errno;
  m_fd = -1;
  const bool renamed = flushed && closed && std::rename(m_temporary.c_str(), m_destination.c_str()) == 0;
  if (flushed && closed && !renamed) m_error = errno;
  if (!renamed) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  m_temporary.clear();
  return true;
}

void CAtomicFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
  m_buffered = 0;
}
