// The Windows side of Directory.h. Without calls relative to an open directory every entry is
// reached through the directory's path; a link below the root is refused where it is looked at.
#include "platform/Directory.h"
#include "platform/FileStatusWindows.h"
#include "platform/NativePath.h"
#include "platform/SourceFile.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

namespace {

// m_fd only tells whether the directory is open: there is no descriptor to hold.
constexpr int kOpen = 0;

// The entries of the directory `path` in the file system's order, without "." and "..", hidden
// ones (the hidden or system attribute) marked. 0 or the error.
int ListDirectory(const std::string& path, std::vector<ListedEntry>& entries) {
  entries.clear();
  std::wstring widePattern;
  if (const int error = ToWin32Path((NativeWithSeparator(path) + '*').c_str(), widePattern)) return error;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(widePattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // The root of an empty drive has not even "." and "..".
    std::wstring directory;
    if (error == ERROR_FILE_NOT_FOUND && ToWin32Path(path.c_str(), directory) == 0 && IsDirectoryPath(directory))
      return 0;
    return ErrnoFromWin32(error);
  }
  do {
    const wchar_t* name = found.cFileName;
    if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) continue;
    ListedEntry listed;
    listed.nativeName = NativeFromWide(name, std::wcslen(name));
    listed.hidden = (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    // A reparse point (symbolic link, junction) is judged by its target, in a closer look.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      listed.type = EntryType::kUnknown;
    } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      listed.type = EntryType::kDirectory;
    } else {
      listed.type = EntryType::kFile;
    }
    entries.push_back(std::move(listed));
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
}

}  // namespace

void CDirectory::Close() { m_fd = -1; }

bool CDirectory::IsOpen() const { return m_fd == kOpen; }

Status CDirectory::Open(const std::string& path) {
  Close();
  m_path = NativeWithSeparator(path);
  // The user named it: a link is followed.
  if (const int error = LookAtDirectory(m_path)) return Fail(error);
  m_fd = kOpen;
  return Status();
}

void CDirectory::OpenWorking() {
  Close();
  m_path.clear();
  m_fd = kOpen;
}

Result<CDirectory> CDirectory::OpenChild(const std::string& name, bool followLinks) const {
  CDirectory child;
  child.m_path = m_path + name + kNativeSeparator;
  const int error = followLinks ? LookAtDirectory(child.m_path) : LookAtRealDirectory(child.m_path);
  if (error != 0) return Fail(error);
  child.m_fd = kOpen;
  return child;
}

Result<std::vector<ListedEntry>> CDirectory::List() const {
  std::vector<ListedEntry> entries;
  if (const int error = ListDirectory(m_path, entries)) return Fail(error);
  // std::string compares its bytes as unsigned values: the order of the UTF-8 names.
  std::sort(entries.begin(), entries.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.nativeName < b.nativeName; });
  return entries;
}

Result<FileStatus> CDirectory::Look(const std::string& name, bool followLinks) const {
  const std::string path = m_path + name;
  if (followLinks) return LookAtPath(path.c_str());
  std::wstring widePath;
  if (const int error = ToWin32Path(path.c_str(), widePath)) return Fail(error);
  int error = 0;
  FileStatus status;
  const HANDLE handle = OpenEntry(widePath, FILE_READ_ATTRIBUTES, status, error);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (error != 0) return Fail(error);
  return status;
}

Result<CInputFile> CDirectory::OpenFile(const std::string& name, FileStatus& opened, const FileStatus* looked,
                                        bool /*keepAccessTime*/) const {
  // Keeping the access time would take a handle that may write the file's attributes, which a
  // source opened for reading should not need: the system's own rule for access times stands.
  return OpenSourceFile((m_path + name).c_str(), opened, looked);
}

Result<std::size_t> CDirectory::ReadFileStart(const std::string& name, const FileStatus* looked, void* buffer,
                                              std::size_t size) const {
  FileStatus opened;
  Result<CInputFile> file = OpenFile(name, opened, looked, true);
  if (!file) return file.Why();
  return file->ReadAt(0, buffer, size);
}
