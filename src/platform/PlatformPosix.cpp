#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <wx/strconv.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsOptionPrefix(wxChar first) { return first == wxT('-'); }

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

bool IsRegularFile(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsWritableDirectory(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

bool GetFileIdentity(const char* path, FileIdentity& identity) {
  struct stat info;
  if (::stat(path, &info) != 0) return false;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

bool IsSameFile(const char* first, const char* second) {
  FileIdentity a, b;
  return GetFileIdentity(first, a) && GetFileIdentity(second, b) && a == b;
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

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const char* destination) {
  Discard();
  m_destination = destination;
  // An existing destination that plain opening for writing would refuse (a directory, a file
  // without write permission) is refused here too; a writable one keeps its permissions.
  struct stat existing;
  const bool exists = ::stat(destination, &existing) == 0;
  if (exists && (S_ISDIR(existing.st_mode) || ::access(destination, W_OK) != 0)) return false;
  const std::string directory = DirectoryOf(m_destination);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint8_t noise[8];
    if (!FillRandom(noise, sizeof noise)) return false;
    char suffix[sizeof noise * 2 + 1];
    for (std::size_t i = 0; i < sizeof noise; ++i) std::snprintf(suffix + 2 * i, 3, "%02x", noise[i]);
    // A leading dot keeps the file out of a directory walk that runs meanwhile.
    const std::string name = directory + "/." + BaseNameOf(m_destination) + "." + suffix + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (exists && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
      ::close(fd);
      ::unlink(name.c_str());
      return false;
    }
    m_temporary = name;
    m_failed = false;
    return true;
  }
  return false;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
  if (m_file == nullptr || m_failed) return false;
  if (size > 0 && std::fwrite(data, 1, size, m_file) != size) m_failed = true;
  return !m_failed;
}

bool CAtomicFile::Commit() {
  if (m_file == nullptr) return false;
  std::FILE* file = m_file;
  m_file = nullptr;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (m_failed || !flushed || !closed || std::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  m_temporary.clear();
  return true;
}

void CAtomicFile::Discard() {
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}
