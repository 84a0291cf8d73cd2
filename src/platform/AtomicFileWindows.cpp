// The Windows side of AtomicFile.h, and the interruption cleanup that goes with it.
#include "platform/AtomicFile.h"
#include "platform/Platform.h"
#include "platform/WindowsSupport.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

// The temporary files of unfinished writes. The console control handler runs on a thread of
// its own while the run goes on: it deletes them under the lock and keeps the lock until the
// process ends, so no new temporary file appears and no file is moved into place after it.
class CPendingFiles {
 public:
  CPendingFiles() { ::InitializeCriticalSection(&m_lock); }
  CPendingFiles(const CPendingFiles&) = delete;
  CPendingFiles& operator=(const CPendingFiles&) = delete;

  void Add(const std::wstring& path) {
    ::EnterCriticalSection(&m_lock);
    m_paths.push_back(path);
    ::LeaveCriticalSection(&m_lock);
  }

  // Moves the file into place (or deletes it when `move` is false or the move fails) and
  // forgets it, in one step as the handler sees it. The Win32 error of a failed move, else 0.
  DWORD Finish(const std::wstring& path, const std::wstring& destination, bool move, DWORD moveFlags) {
    ::EnterCriticalSection(&m_lock);
    DWORD error = 0;
    if (move && !::MoveFileExW(path.c_str(), destination.c_str(), moveFlags)) error = ::GetLastError();
    if (!move || error != 0) ::DeleteFileW(path.c_str());
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    ::LeaveCriticalSection(&m_lock);
    return error;
  }

  void DeleteAllAndHold() {
    ::EnterCriticalSection(&m_lock);
    // Opened with FILE_SHARE_DELETE: the name goes now, the data when the last handle closes.
    for (const std::wstring& path : m_paths) ::DeleteFileW(path.c_str());
    m_paths.clear();
  }

 private:
  CRITICAL_SECTION m_lock;
  std::vector<std::wstring> m_paths;
};

// Never destroyed: the handler may still use it while the process exits.
CPendingFiles& PendingFiles() {
  static CPendingFiles* const files = new CPendingFiles;
  return *files;
}

BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
  PendingFiles().DeleteAllAndHold();
  // Not handled: the default handler ends the process as the event would have.
  return FALSE;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The temporary file's name: beside the destination, after its directory part (or its drive,
// as in "C:name"), never derived from the destination's own name, which may be as long as a
// name can be.
std::string TemporaryPrefix(const std::string& destination) {
  const std::size_t separator = destination.find_last_of("\\/");
  std::size_t keep = separator == std::string::npos ? 0 : separator + 1;
  if (separator == std::string::npos && destination.size() >= 2 && destination[1] == ':') keep = 2;
  return destination.substr(0, keep) + ".lspencrypt-" + std::to_string(::GetCurrentProcessId()) + "-";
}

}  // namespace

void InstallInterruptCleanup() {
  PendingFiles();
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// Windows makes files by their paths: a directory has only to exist.
bool COutputDirectory::Make() {
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_made) m_made = MakeDirectoryTree(m_path.c_str());
  return m_made;
}

COutputDirectory::~COutputDirectory() = default;

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const char* destination, const OutputPolicy& policy) {
  Begin(policy);
  m_destination = destination;
  // Windows has no permission bits to carry over: a new file takes the access control list its
  // directory hands down. The temporary file always has a name here.
  std::wstring wideDestination;
  if (!Win32Path(destination, wideDestination)) {
    m_error = errno;
    return false;
  }
  // What plain opening for writing would refuse (a directory, a read-only file) is refused
  // here too, before anything is written.
  const DWORD existing = m_absent ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wideDestination.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    m_error = EISDIR;
    return false;
  }
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) != 0) {
    m_error = EACCES;
    return false;
  }
  if (existing != INVALID_FILE_ATTRIBUTES && !m_replace) {
    m_error = EEXIST;
    return false;
  }
  // The object's address tells it from every other file this process writes at the same time,
  // on any thread; `attempt` gets past names left by others.
  const std::string prefix =
      TemporaryPrefix(m_destination) + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + std::to_string(attempt) + ".tmp";
    std::wstring wideName;
    if (!Win32Path(name.c_str(), wideName)) {
      m_error = errno;
      return false;
    }
    // Hidden, so a directory walk that runs meanwhile leaves it out. CREATE_NEW fails on a name
    // that is taken, a planted link included, and the next number is tried. Shared for deleting,
    // so that the interruption handler can remove it while it is open.
    const HANDLE handle = ::CreateFileW(wideName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      m_error = ErrnoFromWin32(error);
      return false;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
      m_error = errno;
      ::CloseHandle(handle);
      ::DeleteFileW(wideName.c_str());
      return false;
    }
    PendingFiles().Add(wideName);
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
  const HANDLE handle = HandleOf(m_fd);
  while (!m_failed && size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    DWORD wrote = 0;
    if (!::WriteFile(handle, data, chunk, &wrote, nullptr) || wrote == 0) {
      m_failed = true;
      m_error = wrote == 0 && ::GetLastError() == ERROR_SUCCESS ? ENOSPC : ErrnoFromWin32(::GetLastError());
    } else {
      data += wrote;
      size -= wrote;
    }
  }
  return !m_failed;
}


bool CAtomicFile::Commit() {
  if (m_fd < 0) return false;
  bool ready = Flush();
  // The destination must not inherit the temporary file's hidden attribute.
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  if (m_keepTime) {
    // 100 ns steps since 1601-01-01, as Windows counts; zero would mean "leave as it is".
    constexpr std::int64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    basic.LastWriteTime.QuadPart =
        (m_modified.seconds + kSecondsFrom1601To1970) * kTicksPerSecond + m_modified.nanoseconds / 100;
    basic.LastAccessTime = basic.LastWriteTime;
  }
  if (ready && !::SetFileInformationByHandle(HandleOf(m_fd), FileBasicInfo, &basic, sizeof basic)) {
    m_error = ErrnoFromWin32(::GetLastError());
    ready = false;
  }
  const bool closed = ::_close(m_fd) == 0;
  if (!closed && m_error == 0) m_error = errno;
  m_fd = -1;
  ready = ready && closed;
  std::wstring wideTemporary;
  std::wstring wideDestination;
  Win32Path(m_temporary.c_str(), wideTemporary);
  if (ready && !Win32Path(m_destination.c_str(), wideDestination)) {
    m_error = errno;
    ready = false;
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (m_replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const DWORD error = PendingFiles().Finish(wideTemporary, wideDestination, ready, flags);
  m_temporary.clear();
  if (error != 0) m_error = ErrnoFromWin32(error);
  return ready && error == 0;
}

void CAtomicFile::Discard() {
  if (m_fd >= 0) {
    ::_close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    std::wstring wideTemporary;
    Win32Path(m_temporary.c_str(), wideTemporary);
    PendingFiles().Finish(wideTemporary, std::wstring(), false, 0);
    m_temporary.clear();
  }
  m_buffered = 0;
}
