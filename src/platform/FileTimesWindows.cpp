#include "platform/FileTimes.h"

#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"

#include <cerrno>

Status SetModifiedTime(const CInputFile& file, const FileTime& time) {
  if (!file.IsOpen()) return Fail(EBADF);
  const HANDLE reading = reinterpret_cast<HANDLE>(file.Native());
  // The same file, opened again for its attributes alone: a handle for reading cannot set them.
  const HANDLE handle = ::ReOpenFile(reading, FILE_WRITE_ATTRIBUTES, kShareAll, 0);
  if (handle == INVALID_HANDLE_VALUE) return Fail(ErrnoFromWin32(::GetLastError()));
  // 100 ns steps since 1601-01-01, as Windows counts; a zero field means "leave as it is".
  constexpr std::int64_t kTicksPerSecond = 10000000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.QuadPart = (time.seconds + kSecondsFrom1601To1970) * kTicksPerSecond + time.nanoseconds / 100;
  const bool set = ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  const int error = set ? 0 : ErrnoFromWin32(::GetLastError());
  ::CloseHandle(handle);
  return StatusOf(error);
}
