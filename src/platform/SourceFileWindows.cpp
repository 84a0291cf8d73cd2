// The Windows side of SourceFile.h.
#include "platform/SourceFile.h"
#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"


#include <cerrno>

CInputFile OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* /*looked*/, int& error) {
  std::wstring widePath;
  if ((error = ToWin32Path(path, widePath)) != 0) return CInputFile();
  // Only what is a file on disk is read: a device or a pipe could block or never end.
  const HANDLE handle =
      ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = OpeningError(widePath);
    return CInputFile();
  }
  if (!StatusOfHandle(handle, opened) || !opened.isRegular) {
    error = opened.isDirectory ? EISDIR : FileError::kNotRegular;
    ::CloseHandle(handle);
    return CInputFile();
  }
  error = 0;
  return CInputFile(reinterpret_cast<std::intptr_t>(handle));
}

bool IsUnchanged(const CInputFile& file, const FileStatus& opened) {
  if (!file.IsOpen()) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(file.Native());
  FileStatus now;
  return StatusOfHandle(handle, now) && now.size == opened.size &&
         now.modified == opened.modified;
}
