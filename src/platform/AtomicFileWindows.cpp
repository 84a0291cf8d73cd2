// The Windows side of AtomicFile.h. A temporary file always has a name here; the interruption
// cleanup finds it among the pending files (see InterruptWindows.h).
#include "platform/AtomicFile.h"
#include "platform/FileStatusWindows.h"
#include "platform/InterruptWindows.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Whether another program holds `path` open without letting it be deleted, which is what keeps a
// replacing move from taking its name. The move itself says only "access denied", as it does for
// a read-only file; asking for the right to delete, sharing everything, tells the two apart.
bool HeldOpenElsewhere(const std::wstring& path) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// What Open refuses about the entry `entry` found at `destination`: what plain opening for
// writing would refuse (links followed), and what is no earlier output. 0 when it may be
// replaced, if replacing is allowed at all.
int CheckPresent(const std::string& destination, const FileStatus& entry, bool replace) {
  FileStatus target = entry;
  const Result<FileStatus> followed = entry.isLink ? LookAtPath(destination.c_str()) : Result<FileStatus>(entry);
  const bool reached = followed.Ok();
  if (reached) target = *followed;
  if (reached && target.isDirectory) return EISDIR;
  // A device is never replaced.
  if (!entry.isRegular && !entry.isLink) return FileError::kNotRegular;
  // Windows has no permission bits: the read-only attribute is what refuses writing.
  if (reached && (target.permissions & 0200) == 0) return EACCES;
  return replace ? 0 : EEXIST;
}

}  // namespace

Status CAtomicFile::CheckDestination(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy) {
  if (Status made = directory.Make(true); !made) return made;
  if (name.empty()) return ::Fail(EISDIR);
  if (policy.existing == nullptr) return Status();
  return StatusOf(CheckPresent(directory.Path() + name, *policy.existing, policy.replaceExisting));
}

Status CAtomicFile::Open(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy) {
  Begin(policy);
  m_name = name;
  m_destination = directory.Path() + name;
  if (const Status made = directory.Make(); !made) return Fail(made.Error());
  // The entry itself: a link is replaced, never written through.
  FileStatus entry;
  bool present = false;
  if (policy.existing != nullptr) {
    present = true;
    entry = *policy.existing;
  } else if (!m_absent) {
    const Result<FileStatus> looked = directory.LookAtEntry(m_name);
    present = looked.Ok();
    if (present) entry = *looked;
  }
  m_present = present;
  if (m_name.empty()) return Fail(EISDIR);
  if (present) {
    if (const int error = CheckPresent(m_destination, entry, m_replace)) return Fail(error);
  }
  // Windows has no permission bits to carry over: a new file takes the access control list its
  // directory hands down. The temporary file always has a name here. The object's address tells
  // it from every other file this process writes at the same time, on any thread; `attempt` gets
  // past names left by others.
  const std::string prefix = directory.Path() + ".lspencrypt-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = prefix + std::to_string(attempt) + ".tmp";
    std::wstring wideName;
    if (const int error = ToWin32Path(temporary.c_str(), wideName)) return Fail(error);
    // Hidden, so a directory walk that runs meanwhile leaves it out. CREATE_NEW fails on a name
    // that is taken, a planted link included, and the next number is tried. Shared for deleting,
    // so that the interruption handler can remove it while it is open.
    const HANDLE handle = ::CreateFileW(wideName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return Fail(ErrnoFromWin32(error));
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
      const int error = errno;
      ::CloseHandle(handle);
      ::DeleteFileW(wideName.c_str());
      return Fail(error);
    }
    PendingFiles().Add(wideName);
    m_fd = fd;
    m_temporary = temporary;
    m_failed = false;
    m_buffered = 0;
    return Status();
  }
  return Fail(EEXIST);
}

bool CAtomicFile::WriteThrough(const char* held, std::size_t heldSize, const char* data, std::size_t size) {
  if (heldSize > 0 && !WriteThrough(nullptr, 0, held, heldSize)) return false;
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

Status CAtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  const HANDLE handle = HandleOf(m_fd);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // With an offset, a write on a handle opened for plain (not overlapped) writing goes there
    // and returns when done.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes, chunk, &wrote, &at) || wrote == 0)
      return ::Fail(wrote == 0 && ::GetLastError() == ERROR_SUCCESS ? ENOSPC : ErrnoFromWin32(::GetLastError()));
    bytes += wrote;
    size -= wrote;
    offset += wrote;
  }
  return Status();
}

Status CAtomicFile::Commit() {
  if (m_fd < 0 || m_failed) return Fail(EBADF);
  if (!Flush()) return Fail(m_error);
  const HANDLE handle = HandleOf(m_fd);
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
  if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic))
    return Fail(ErrnoFromWin32(::GetLastError()));
  // The file keeps its identity when it takes the destination's name.
  FileStatus written;
  if (!StatusOfHandle(handle, written)) return Fail(ErrnoFromLastError());
  const int fd = m_fd;
  m_fd = -1;
  if (::_close(fd) != 0) return Fail(errno);
  std::wstring wideTemporary;
  std::wstring wideDestination;
  if (const int error = ToWin32Path(m_temporary.c_str(), wideTemporary)) return Fail(error);
  if (const int error = ToWin32Path(m_destination.c_str(), wideDestination)) return Fail(error);
  // Only what was there when Open looked is replaced; anything that appeared since is left alone.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (m_replace && m_present ? MOVEFILE_REPLACE_EXISTING : 0);
  const DWORD error = PendingFiles().Finish(wideTemporary, wideDestination, true, flags);
  m_temporary.clear();
  if (error == ERROR_ACCESS_DENIED && HeldOpenElsewhere(wideDestination)) return Fail(FileError::kInUse);
  if (error != 0) return Fail(ErrnoFromWin32(error));
  m_written = written.identity;
  Discard();
  return Status();
}

void CAtomicFile::Discard() {
  if (m_fd >= 0) {
    ::_close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    std::wstring wideTemporary;
    if (ToWin32Path(m_temporary.c_str(), wideTemporary) == 0)
      PendingFiles().Finish(wideTemporary, std::wstring(), false, 0);
    m_temporary.clear();
  }
  m_buffered = 0;
}
