// The Windows side of DirectoryTree.h.
#include "platform/DirectoryTree.h"
#include "platform/FileStatusWindows.h"
#include "platform/NativePath.h"
#include "platform/WindowsSupport.h"

#include <cerrno>
#include <string>

namespace {

// One level; also 0 when another run made it a moment ago, which is as good.
int MakeLevel(const std::wstring& level) {
  if (::CreateDirectoryW(level.c_str(), nullptr)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsDirectoryPath(level)) return 0;
  return error == ERROR_ALREADY_EXISTS ? EEXIST : ErrnoFromWin32(error);
}

int CreateTree(const char* path) {
  std::wstring tree;
  if (const int error = ToWin32LevelPath(path, tree)) return error;
  if (tree.empty()) return ENOENT;
  // The root of a drive or share is never made; it is there or it is not.
  const std::size_t root = Win32RootLength(tree);
  if (tree.size() <= root) return IsDirectoryPath(tree) ? 0 : ENOENT;
  const int error = MakeLevel(tree);
  if (error != ENOENT) return error;
  // Each missing level in turn, below the root.
  for (std::size_t at = tree.find(L'\\', root); at != std::wstring::npos; at = tree.find(L'\\', at + 1)) {
    const std::wstring level = tree.substr(0, at);
    if (IsDirectoryPath(level)) continue;
    if (const int levelError = MakeLevel(level)) return levelError;
  }
  return MakeLevel(tree);
}

int CheckTree(const char* path) {
  std::wstring tree;
  if (const int error = ToWin32LevelPath(path, tree)) return error;
  if (tree.empty()) return ENOENT;
  const std::size_t root = Win32RootLength(tree);
  for (std::wstring level = tree;;) {
    const DWORD attributes = ::GetFileAttributesW(level.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // Making the tree meets the file when it tries to make that level.
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return EEXIST;
      if (level == tree) return 0;
      return IsWritableDirectory(NativeFromWide(level.c_str(), level.size()).c_str()) ? 0 : EACCES;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return ErrnoFromWin32(error);
    const std::size_t separator = level.find_last_of(L'\\');
    if (level.size() <= root || separator == std::wstring::npos || separator < root) return ENOENT;
    level.erase(separator);
  }
}

}  // namespace

Status CreateDirectoryTree(const char* path) { return StatusOf(CreateTree(path)); }

Status CheckDirectoryTree(const char* path) { return StatusOf(CheckTree(path)); }

bool IsWritableDirectory(const char* path) {
  std::wstring directory;
  if (ToWin32Path(path, directory) != 0 || !IsDirectoryPath(directory)) return false;
  // Rights come from access control lists, not from attributes (the read-only attribute of a
  // directory means something else): creating a file is the one reliable test. The probe is
  // hidden and goes away when its handle closes, even if the process dies first.
  const std::string probeName =
      NativeWithSeparator(path) + ".lspencrypt-probe-" + std::to_string(::GetCurrentProcessId()) + ".tmp";
  std::wstring probe;
  if (ToWin32Path(probeName.c_str(), probe) != 0) return false;
  const HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
  ::CloseHandle(handle);
  return true;
}
