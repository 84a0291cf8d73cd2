// The Windows side of FileStatus.h, and the looks at paths the other Windows files share.
#include "platform/FileStatus.h"
#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"

#include <cerrno>

namespace {

// FILETIME counts 100 ns steps since 1601-01-01 (UTC); FileTime counts from 1970-01-01.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

FileTime FromFileTime(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  FileTime result;
  result.seconds = seconds - kSecondsFrom1601To1970;
  result.nanoseconds = static_cast<std::int32_t>(rest * 100);
  return result;
}

}  // namespace

bool IsDirectoryPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int OpeningError(const std::wstring& path) {
  const DWORD error = ::GetLastError();
  return error == ERROR_ACCESS_DENIED && IsDirectoryPath(path) ? EISDIR : ErrnoFromWin32(error);
}

bool StatusOfHandle(HANDLE handle, FileStatus& status, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = ::GetFileType(handle);
  const bool looked = ::GetFileInformationByHandle(handle, &info) != 0;
  status = FileStatus();
  if (attributes != nullptr) *attributes = looked ? info.dwFileAttributes : 0;
  // A device or a pipe: it exists, but it is no file to take.
  if (!looked) return type != FILE_TYPE_DISK;
  status.identity.device = info.dwVolumeSerialNumber;
  status.identity.inode = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  status.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.isRegular = !status.isDirectory && type == FILE_TYPE_DISK;
  // Windows has no permission bits. Everyone may read; the read-only attribute takes away
  // writing; a directory may also be searched. Access control lists are not mapped.
  status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  if (status.isDirectory) status.permissions |= 0111;
  status.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  status.modified = FromFileTime(info.ftLastWriteTime);
  return true;
}

Result<FileStatus> LookAtPath(const char* path) {
  std::wstring widePath;
  if (const int error = ToWin32Path(path, widePath)) return Fail(error);
  // Attribute access only: it neither conflicts with another program's locks nor needs read
  // rights. Without FILE_FLAG_OPEN_REPARSE_POINT the handle is the target of a link or
  // junction, as stat follows symbolic links.
  const HANDLE handle = ::CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(ErrnoFromLastError());
  FileStatus status;
  const bool looked = StatusOfHandle(handle, status);
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!looked) return Fail(ErrnoFromWin32(error));
  return status;
}

FileTime CurrentFileTime() {
  // The clock the file systems stamp files with: GetSystemTimePreciseAsFileTime runs ahead of
  // it by up to a timer tick, so a file written just after the start could look older.
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return FromFileTime(now);
}

HANDLE OpenEntry(const std::wstring& path, DWORD access, FileStatus& status, int& error) {
  const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrnoFromLastError();
    return INVALID_HANDLE_VALUE;
  }
  DWORD attributes = 0;
  if (!StatusOfHandle(handle, status, &attributes)) {
    error = ErrnoFromLastError();
    ::CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  // A link may show only to a look by its path: Wine opens the target of a Linux symbolic link
  // whatever the flags, and marks only the path of one that leads to a directory.
  DWORD levelAttributes = 0;
  bool isLink = false;
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 &&
      LookAtLevel(path, levelAttributes, isLink) == 0 && isLink) {
    status.isLink = true;
    status.isRegular = false;
    status.isDirectory = false;
  }
  error = 0;
  return handle;
}

int LookAtLevel(const std::wstring& path, DWORD& attributes, bool& isLink) {
  attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoFromLastError();
  isLink = false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  // The kind of reparse point is in its tag. Without one (Wine gives none for a Linux symbolic
  // link) it is taken for a link.
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  DWORD tag = 0;
  if (search != INVALID_HANDLE_VALUE) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) tag = found.dwReserved0;
    ::FindClose(search);
  }
  isLink = tag == 0 || IsReparseTagNameSurrogate(tag);
  return 0;
}

int LookAtRealDirectory(const std::string& path) {
  std::wstring level;
  DWORD attributes = 0;
  bool isLink = false;
  if (const int error = ToWin32LevelPath(path.c_str(), level)) return error;
  if (const int error = LookAtLevel(level, attributes, isLink)) return error;
  if (isLink) return FileError::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

int LookAtDirectory(const std::string& path) {
  // Without the separator at its end, which would make a file "an invalid name" instead.
  std::wstring level;
  if (const int error = ToWin32LevelPath(path.c_str(), level)) return error;
  const HANDLE handle = ::CreateFileW(level.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromLastError();
  FileStatus status;
  const bool looked = StatusOfHandle(handle, status);
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!looked) return ErrnoFromWin32(error);
  return status.isDirectory ? 0 : ENOTDIR;
}
