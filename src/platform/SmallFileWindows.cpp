// The Windows side of SmallFile.h.
#include "platform/SmallFile.h"
#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"

#include <algorithm>

Result<SmallFile> LoadSmallFile(const char* path, std::size_t limit) {
  SmallFile file;
  std::string& content = file.content;
  std::wstring widePath;
  if (const int error = ToWin32Path(path, widePath)) return Fail(error);
  const HANDLE handle = ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(OpeningError(widePath));
  // Only a file on a disk: never a pipe or a device that does not end.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return Fail(FileError::kNotRegular);
  }
  // Who else may read it is a matter of the file's access control list, which this does not
  // judge: no note on Windows.
  file.othersMayRead = false;
  content.resize(limit + 1);
  std::size_t got = 0;
  while (got < content.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - got, 1 << 20));
    if (!::ReadFile(handle, &content[got], want, &n, nullptr)) {
      const int error = ErrnoFromLastError();
      ::CloseHandle(handle);
      return Fail(error);
    }
    if (n == 0) break;
    got += n;
  }
  ::CloseHandle(handle);
  content.resize(got);
  return file;
}
