#include "platform/Platform.h"

#include <cstdlib>
#ifdef _WIN32
#include <cwctype>
#include <windows.h>
#include "platform/WindowsSupport.h"
#endif

void SplitNativePath(const std::string& path, std::string& directory, std::string& name) {
#ifdef _WIN32
  const std::size_t separator = path.find_last_of("\\/");
  // "C:name" is relative to the drive's current directory, which "C:." names.
  if (separator == std::string::npos && path.size() >= 2 && path[1] == ':') {
    directory = path.substr(0, 2) + ".";
    name = path.substr(2);
    return;
  }
  const bool atRoot = separator == 0 || (separator == 2 && path[1] == ':');
#else
  const std::size_t separator = path.find_last_of('/');
  const bool atRoot = separator == 0;
#endif
  if (separator == std::string::npos) {
    directory = ".";
    name = path;
    return;
  }
  directory = path.substr(0, atRoot ? separator + 1 : separator);
  name = path.substr(separator + 1);
}

namespace {

// The path with every link resolved and no separator at its end; empty when it cannot be had.
std::string ResolvedPath(const std::string& path) {
#ifdef _WIN32
  std::wstring wide;
  if (!Win32Path(path.c_str(), wide)) return std::string();
  const HANDLE handle = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  wchar_t buffer[32768];
  const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED);
  ::CloseHandle(handle);
  if (length == 0 || length >= 32768) return std::string();
  // Windows compares names without case.
  for (DWORD i = 0; i < length; ++i) buffer[i] = static_cast<wchar_t>(std::towlower(buffer[i]));
  std::string resolved = NativeFromWide(buffer, length);
  while (resolved.size() > 1 && (resolved.back() == '\\' || resolved.back() == '/')) resolved.pop_back();
  return resolved;
#else
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result(resolved);
  std::free(resolved);
  return result;
#endif
}

}  // namespace

bool IsInsideDirectory(const std::string& inner, const std::string& outer) {
  const std::string resolvedInner = ResolvedPath(inner);
  const std::string resolvedOuter = ResolvedPath(outer);
  if (resolvedInner.empty() || resolvedOuter.empty()) return false;
  if (resolvedInner == resolvedOuter) return true;
  const std::string prefix =
      resolvedOuter.back() == kNativeSeparator ? resolvedOuter : resolvedOuter + kNativeSeparator;
  return resolvedInner.compare(0, prefix.size(), prefix) == 0;
}
