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

int COutputDirectory::MakeRoot() { return m_existed ? 0 : CreateDirectoryTree(m_path.c_str()).Error(); }

// Also when it was there at the first look: it may have been swapped for a link since.
int COutputDirectory::MakeLevel() { return MakeBelow(m_path); }

// No handle is held open here: the directory is looked at through its path, once it is there.
Result<FileIdentity> COutputDirectory::Identify() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed && !m_made) return Fail(ENOENT);
  }
  const Result<FileStatus> status = LookAtPath(m_path.c_str());
  if (!status) return status.Why();
  return status->identity;
}

Result<FileStatus> COutputDirectory::LookAtEntry(const std::string& name) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed) return Fail(ENOENT);
  }
  std::wstring path;
  if (const int error = ToWin32Path((m_path + name).c_str(), path)) return Fail(error);
  int error = 0;
  FileStatus status;
  const HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, status, error);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (error != 0) return Fail(error);
  return status;
}

// Windows looks again whatever the caller saw: a link is told apart only by that look.
Result<CInputFile> COutputDirectory::OpenEntryForReading(const std::string& name, FileStatus& opened,
                                                         const FileStatus* /*looked*/) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return Fail(error);
    if (!m_existed) return Fail(ENOENT);
  }
  std::wstring path;
  int error = 0;
  if ((error = ToWin32Path((m_path + name).c_str(), path)) != 0) return Fail(error);
  FileStatus entry;
  const HANDLE looked = OpenEntry(path, FILE_READ_ATTRIBUTES, entry, error);
  if (looked == INVALID_HANDLE_VALUE) return Fail(error);
  ::CloseHandle(looked);
  error = entry.isLink ? ELOOP : entry.isDirectory ? EISDIR : !entry.isRegular ? FileError::kNotRegular : 0;
  if (error != 0) return Fail(error);
  // Opened again as a plain file: the data of a file the system keeps elsewhere (a cloud or
  // deduplicated file, a reparse point too) is reached only this way. Another file there now
  // may be one a link swapped in meanwhile leads to, and is not read.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(OpeningError(path));
  if (!StatusOfHandle(handle, opened)) {
    error = ErrnoFromLastError();
  } else if (!IsSameFile(opened, entry)) {
    error = ELOOP;
  }
  if (error != 0) {
    ::CloseHandle(handle);
    return Fail(error);
  }
  return CInputFile(reinterpret_cast<std::intptr_t>(handle));
}

Result<std::size_t> COutputDirectory::ReadEntryStart(const std::string& name, void* buffer, std::size_t size,
                                                     const FileStatus* looked) {
  FileStatus opened;
  Result<CInputFile> file = OpenEntryForReading(name, opened, looked);
  if (!file) return file.Why();
  return file->ReadAt(0, buffer, size);
}
