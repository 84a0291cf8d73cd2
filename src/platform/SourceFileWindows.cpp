// The Windows side of SourceFile.h.
#include "platform/SourceFile.h"
#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"


#include <cerrno>

Result<CInputFile> OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* /*looked*/) {
  std::wstring widePath;
  if (const int error = ToWin32Path(path, widePath)) return Fail(error);
  // Only what is a file on disk is read: a device or a pipe could block or never end.
  const HANDLE handle =
      ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(OpeningError(widePath));
  if (!StatusOfHandle(handle, opened) || !opened.isRegular) {
    ::CloseHandle(handle);
    return Fail(opened.isDirectory ? EISDIR : FileError::kNotRegular);
  }
  return CInputFile(reinterpret_cast<std::intptr_t>(handle));
}

bool IsUnchanged(const CInputFile& file, const FileStatus& opened) {
  if (!file.IsOpen()) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(file.Native());
  FileStatus now;
  return StatusOfHandle(handle, now) && now.size == opened.size &&
         now.modified == opened.modified;
}
