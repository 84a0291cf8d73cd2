// The Windows side of OutputDirectory.h. Every level is reached through its path; a level below
// the root is checked where it is looked at and again when it is made, and a link there
// (a symbolic link or a junction) is refused rather than followed.
#include "platform/OutputDirectory.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace {

// Makes a level below the root whose parent exists. Another run may make it at the same
// moment, which is as good; whatever is there afterwards must be a real directory.
int MakeBelow(const std::string& path) {
  std::wstring level;
  if (!Win32LevelPath(path.c_str(), level)) return errno;
  if (!::CreateDirectoryW(level.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return ErrnoFromWin32(error);
  }
  return LookAtRealDirectory(path);
}

}  // namespace

COutputDirectory::COutputDirectory(std::string path, bool makeMissing)
    : m_path(WithSeparator(std::move(path))), m_makeMissing(makeMissing) {}

COutputDirectory::COutputDirectory(std::shared_ptr<COutputDirectory> parent, std::string name)
    : m_parent(std::move(parent)), m_name(std::move(name)), m_path(m_parent->Path() + m_name + kNativeSeparator) {}

COutputDirectory::~COutputDirectory() = default;

int COutputDirectory::Look(bool& exists) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  const int error = LookLocked();
  exists = m_existed;
  return error;
}

int COutputDirectory::LookLocked() {
  if (m_looked) return m_lookError;
  m_looked = true;
  int error = 0;
  if (m_parent == nullptr) {
    // The user named it: a link here is followed.
    error = LookAtDirectory(m_path);
  } else {
    bool parentExists = false;
    error = m_parent->Look(parentExists);
    // Below a level that was not there, nothing can be there that this run did not make.
    if (error == 0 && !parentExists) error = ENOENT;
    if (error == 0) error = LookAtRealDirectory(m_path);
  }
  m_existed = error == 0;
  m_lookError = error == ENOENT ? 0 : error;
  return m_lookError;
}

int COutputDirectory::Make(bool pretend) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return MakeLocked(pretend);
}

int COutputDirectory::MakeLocked(bool pretend) {
  if (m_made) return 0;
  if (const int error = LookLocked()) return error;
  if (pretend) {
    if (!m_existed) return m_parent != nullptr ? m_parent->Make(true) : m_makeMissing ? 0 : ENOENT;
    // Rights come from access control lists: creating a file is the one reliable test, and the
    // probe goes away by itself.
    return IsWritableDirectory(m_path.c_str()) ? 0 : EACCES;
  }
  if (m_parent == nullptr) {
    if (!m_existed && !m_makeMissing) return ENOENT;
    if (!m_existed && !MakeDirectoryTree(m_path.c_str())) return errno;
  } else {
    if (const int error = m_parent->Make(false)) return error;
    // Also when it was there at the first look: it may have been swapped for a link since.
    if (const int error = MakeBelow(m_path)) return error;
  }
  m_made = true;
  return 0;
}

int COutputDirectory::LookAtEntry(const std::string& name, FileStatus& status) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed) return ENOENT;
  }
  std::wstring path;
  if (!Win32Path((m_path + name).c_str(), path)) return errno;
  int error = 0;
  const HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, status, error);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return error;
}

int COutputDirectory::ReadEntryStart(const std::string& name, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (const int error = LookLocked()) return error;
    if (!m_existed) return ENOENT;
  }
  std::wstring path;
  if (!Win32Path((m_path + name).c_str(), path)) return errno;
  FileStatus entry;
  int error = 0;
  const HANDLE looked = OpenEntry(path, FILE_READ_ATTRIBUTES, entry, error);
  if (looked == INVALID_HANDLE_VALUE) return error;
  ::CloseHandle(looked);
  if (entry.isLink) return ELOOP;
  if (!entry.isRegular) return FileError::kNotRegular;
  // Opened again as a plain file: the data of a file the system keeps elsewhere (a cloud or
  // deduplicated file, a reparse point too) is reached only this way. Another file there now
  // may be one a link swapped in meanwhile leads to, and is not read.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromWin32(::GetLastError());
  FileStatus opened;
  if (!StatusOfHandle(handle, opened)) error = ErrnoFromWin32(::GetLastError());
  if (error == 0 && !IsSameFile(opened, entry)) error = ELOOP;
  while (error == 0 && got < size) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 1 << 20));
    if (!::ReadFile(handle, static_cast<char*>(buffer) + got, want, &read, nullptr)) {
      error = ErrnoFromWin32(::GetLastError());
    } else if (read == 0) {
      break;
    }
    got += read;
  }
  ::CloseHandle(handle);
  return error;
}
