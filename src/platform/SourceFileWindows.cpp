// The Windows side of SourceFile.h.
#include "platform/SourceFile.h"
#include "platform/FileStatusWindows.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"


#include <cerrno>
#include <io.h>

std::FILE* OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* /*looked*/, int& error) {
  std::wstring widePath;
  if ((error = ToWin32Path(path, widePath)) != 0) return nullptr;
  // Only what is a file on disk is read: a device or a pipe could block or never end.
  const HANDLE handle =
      ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = OpeningError(widePath);
    return nullptr;
  }
  if (!StatusOfHandle(handle, opened) || !opened.isRegular) {
    error = opened.isDirectory ? EISDIR : FileError::kNotRegular;
    ::CloseHandle(handle);
    return nullptr;
  }
  return ReadingStream(handle, error);
}

bool ReadFileStart(std::FILE* file, void* buffer, std::size_t size, std::size_t& got) {
  // A read at an offset moves the position of a handle opened for synchronous reads: read from
  // the start and return to where the file stood.
  got = 0;
  const __int64 position = ::_ftelli64(file);
  if (position < 0 || ::_fseeki64(file, 0, SEEK_SET) != 0) return false;
  got = std::fread(buffer, 1, size, file);
  const bool failed = std::ferror(file) != 0;
  std::clearerr(file);
  return ::_fseeki64(file, position, SEEK_SET) == 0 && !failed;
}

bool IsUnchanged(std::FILE* file, const FileStatus& opened) {
  if (file == nullptr) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  FileStatus now;
  return handle != INVALID_HANDLE_VALUE && StatusOfHandle(handle, now) && now.size == opened.size &&
         now.modified == opened.modified;
}
