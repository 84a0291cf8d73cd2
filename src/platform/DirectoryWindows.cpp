// The Windows side of Directory.h. Without calls relative to an open directory every entry is
// reached through the directory's path; a link below the root is refused where it is looked at.
#include "platform/Directory.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace {

// m_fd only tells whether the directory is open: there is no descriptor to hold.
constexpr int kOpen = 0;

}  // namespace

CDirectory::CDirectory(CDirectory&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
  other.m_fd = -1;
}

CDirectory& CDirectory::operator=(CDirectory&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

CDirectory::~CDirectory() { Close(); }

void CDirectory::Close() { m_fd = -1; }

bool CDirectory::IsOpen() const { return m_fd == kOpen; }

int CDirectory::Open(const std::string& path) {
  Close();
  m_path = WithSeparator(path);
  // The user named it: a link is followed.
  if (const int error = LookAtDirectory(m_path)) return error;
  m_fd = kOpen;
  return 0;
}

int CDirectory::OpenChild(const std::string& name, bool followLinks, CDirectory& child) const {
  child.Close();
  child.m_path = m_path + name + kNativeSeparator;
  const int error = followLinks ? LookAtDirectory(child.m_path) : LookAtRealDirectory(child.m_path);
  if (error != 0) return error;
  child.m_fd = kOpen;
  return 0;
}

int CDirectory::List(std::vector<ListedEntry>& entries) const {
  if (!ListDirectory(m_path.c_str(), entries)) return errno;
  // std::string compares its bytes as unsigned values: the order of the UTF-8 names.
  std::sort(entries.begin(), entries.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.nativeName < b.nativeName; });
  return 0;
}

int CDirectory::Look(const std::string& name, bool followLinks, FileStatus& status) const {
  const std::string path = m_path + name;
  if (followLinks) return GetFileStatus(path.c_str(), status) ? 0 : errno;
  std::wstring widePath;
  if (!Win32Path(path.c_str(), widePath)) return errno;
  int error = 0;
  const HANDLE handle = OpenEntry(widePath, FILE_READ_ATTRIBUTES, status, error);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return error;
}

std::FILE* CDirectory::OpenFile(const std::string& name, FileStatus& opened, const FileStatus* looked,
                                bool /*keepAccessTime*/, int& error) const {
  // Keeping the access time would take a handle that may write the file's attributes, which a
  // source opened for reading should not need: the system's own rule for access times stands.
  std::FILE* file = OpenSourceFile((m_path + name).c_str(), opened, looked);
  error = file != nullptr ? 0 : errno;
  return file;
}
