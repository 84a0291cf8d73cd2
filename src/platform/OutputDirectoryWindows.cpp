// The Windows side of OutputDirectory.h. Every level is reached through its path; a level below
// the root is checked where it is looked at and again when it is made, and a link there
// (a symbolic link or a junction) is refused rather than followed.
#include "platform/OutputDirectory.h"
#include "platform/DirectoryTree.h"
#include "platform/FileStatusWindows.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "platform/WindowsSupport.h"

#include <windows.h>


#include <cerrno>
#include <cstdint>

namespace {

// Makes a level below the root whose parent exists. Another run may make it at the same
// moment, which is as good; whatever is there afterwards must be a real directory.
int MakeBelow(const std::string& path) {
  std::wstring level;
  if (const int error = ToWin32LevelPath(path.c_str(), level)) return error;
  if (!::CreateDirectoryW(level.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return ErrnoFromWin32(error);
  }
  return LookAtRealDirectory(path);
}

}  // namespace

COutputDirectory::~COutputDirectory() = default;

int COutputDirectory::LookAtRoot() { return LookAtDirectory(m_path); }

int COutputDirectory::LookAtLevel() { return LookAtRealDirectory(m_path); }

int COutputDirectory::CheckWritable() {
  // Rights come from access control lists: creating a file is the one reliable test, and the
  // probe goes away by itself.
  return IsWritableDirectory(m_path.c_str()) ? 0 : EACCES;
}

int COutputDirectory::MakeRoot() { return m_existed ? 0 : CreateDirectoryTree(m_path.c_str()); }

// Also when it was there at the first look: it may have been swapped for a link since.
int COutputDirectory::MakeLevel() { return MakeBelow(m_path); }

// No handle is held open here: the directory is looked at through its path, once it is there.
int COutputDirectory::Identify(FileIdentity& identity) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed && !m_made) return ENOENT;
  }
  FileStatus status;
  if (const int error = LookAtPath(m_path.c_str(), status)) return error;
  identity = status.identity;
  return 0;
}

int COutputDirectory::LookAtEntry(const std::string& name, FileStatus& status) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed) return ENOENT;
  }
  std::wstring path;
  if (const int error = ToWin32Path((m_path + name).c_str(), path)) return error;
  int error = 0;
  const HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, status, error);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return error;
}

// Windows looks again whatever the caller saw: a link is told apart only by that look.
CInputFile COutputDirectory::OpenEntryForReading(const std::string& name, FileStatus& opened, int& error,
                                                 const FileStatus* /*looked*/) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if ((error = LookLocked()) != 0) return CInputFile();
    if (!m_existed) {
      error = ENOENT;
      return CInputFile();
    }
  }
  std::wstring path;
  if ((error = ToWin32Path((m_path + name).c_str(), path)) != 0) return CInputFile();
  FileStatus entry;
  const HANDLE looked = OpenEntry(path, FILE_READ_ATTRIBUTES, entry, error);
  if (looked == INVALID_HANDLE_VALUE) return CInputFile();
  ::CloseHandle(looked);
  error = entry.isLink ? ELOOP : entry.isDirectory ? EISDIR : !entry.isRegular ? FileError::kNotRegular : 0;
  if (error != 0) return CInputFile();
  // Opened again as a plain file: the data of a file the system keeps elsewhere (a cloud or
  // deduplicated file, a reparse point too) is reached only this way. Another file there now
  // may be one a link swapped in meanwhile leads to, and is not read.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = OpeningError(path);
    return CInputFile();
  }
  if (!StatusOfHandle(handle, opened)) {
    error = ErrnoFromLastError();
  } else if (!IsSameFile(opened, entry)) {
    error = ELOOP;
  }
  if (error != 0) {
    ::CloseHandle(handle);
    return CInputFile();
  }
  return CInputFile(reinterpret_cast<std::intptr_t>(handle));
}

int COutputDirectory::ReadEntryStart(const std::string& name, void* buffer, std::size_t size, std::size_t& got,
                                     const FileStatus* looked) {
  got = 0;
  FileStatus opened;
  int error = 0;
  CInputFile file = OpenEntryForReading(name, opened, error, looked);
  if (!file.IsOpen()) return error;
  return file.ReadAt(0, buffer, size, got);
}
