#include "platform/WindowsSupport.h"

#include "platform/SystemError.h"

#include <windows.h>


#include <algorithm>
#include <cerrno>

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one sequence at `i` (UTF-8, or a WTF-8 surrogate); false for anything else.
bool DecodeOne(const std::string& bytes, std::size_t& i, char32_t& c) {
  const unsigned char lead = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return false;
  }
  if (i + length > bytes.size()) return false;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF) return false;
  i += length;
  return true;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

bool WideFromNative(const std::string& native, std::wstring& wide) {
  wide.clear();
  wide.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    char32_t c = 0;
    if (!DecodeOne(native, i, c)) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (c >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(c);
    }
  }
  return true;
}

std::string NativeFromWide(const wchar_t* wide, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < length &&
                      static_cast<char16_t>(wide[i + 1]) >= 0xDC00 && static_cast<char16_t>(wide[i + 1]) <= 0xDFFF;
    if (pair) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

bool IsStrictUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    if (!DecodeOne(bytes, i, c) || IsSurrogate(c)) return false;
  }
  return true;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

namespace {

bool HasDrive(const std::wstring& path) { return path.size() >= 2 && path[1] == L':' && IsDriveLetter(path[0]); }
bool StartsWith(const std::wstring& path, const wchar_t* prefix) { return path.rfind(prefix, 0) == 0; }

std::wstring CurrentDirectory() {
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(needed, L'\0');
  const DWORD written = needed == 0 ? 0 : ::GetCurrentDirectoryW(needed, &current[0]);
  current.resize(written < needed ? written : 0);
  return current;
}

// Where "D:name" starts: the current directory when it is on D:, else the directory D: last had
// in this process, else its root. GetFullPathNameW knows which; for a bare drive it rewrites no
// name of the caller's.
std::wstring DriveDirectory(wchar_t drive) {
  const wchar_t bare[] = {drive, L':', L'\0'};
  const DWORD needed = ::GetFullPathNameW(bare, 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD written = needed == 0 ? 0 : ::GetFullPathNameW(bare, needed, &full[0], nullptr);
  if (written == 0 || written >= needed) return std::wstring(bare) + L'\\';
  full.resize(written);
  return full;
}

// The "\\?\" form of the root of an absolute path (with a drive, a server and share, or already
// in that form, as a current directory may be), and where the names below it start.
std::wstring LiteralRoot(const std::wstring& absolute, std::size_t& names) {
  if (IsLiteralPath(absolute)) {
    names = Win32RootLength(absolute);
    std::wstring root = absolute.substr(0, names);
    if (root.back() != L'\\') root += L'\\';
    return root;
  }
  if (HasDrive(absolute)) {
    names = 2;
    return L"\\\\?\\" + absolute.substr(0, 2) + L'\\';
  }
  // "\\server\share": the share belongs to the root.
  const std::size_t server = absolute.find(L'\\', 2);
  const std::size_t share = server == std::wstring::npos ? server : absolute.find(L'\\', server + 1);
  names = share == std::wstring::npos ? absolute.size() : share;
  return L"\\\\?\\UNC\\" + absolute.substr(2, names - 2) + L'\\';
}

// Adds the names of `path` from `from` on to `result`, which ends with a separator, each with a
// separator after it. "." and ".." are resolved as the system would, never above the root;
// every other name is taken as it is.
void AppendNames(std::wstring& result, std::size_t rootLength, const std::wstring& path, std::size_t from) {
  for (std::size_t at = from; at < path.size();) {
    std::size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) end = path.size();
    const std::size_t length = end - at;
    if (length == 2 && path.compare(at, 2, L"..") == 0) {
      if (result.size() > rootLength) {
        result.pop_back();
        result.erase(result.rfind(L'\\') + 1);
      }
    } else if (length > 0 && !(length == 1 && path[at] == L'.')) {
      result.append(path, at, length);
      result += L'\\';
    }
    at = end + 1;
  }
}

}  // namespace

bool IsLiteralPath(const std::wstring& path) { return StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"); }

int ToWin32Path(const char* native, std::wstring& path) {
  std::wstring given;
  if (!WideFromNative(native, given)) return EILSEQ;
  std::replace(given.begin(), given.end(), L'/', L'\\');
  if (given.empty() || IsLiteralPath(given)) {
    path = given;
    return 0;
  }
  const bool absolute = StartsWith(given, L"\\\\") || (HasDrive(given) && given.size() > 2 && given[2] == L'\\');
  // A relative path goes on from the current directory (of its drive, for "D:name"); a path
  // that starts with one separator, from the root of the current directory.
  const std::wstring base = absolute ? given : HasDrive(given) ? DriveDirectory(given[0]) : CurrentDirectory();
  if (!IsLiteralPath(base) && !HasDrive(base) && !StartsWith(base, L"\\\\")) return ENOENT;
  std::size_t names = 0;
  path = LiteralRoot(base, names);
  const std::size_t rootLength = path.size();
  if (!absolute) {
    if (given[0] != L'\\') AppendNames(path, rootLength, base, names);
    names = HasDrive(given) ? 2 : 0;
  }
  AppendNames(path, rootLength, given, names);
  // A separator at the end is kept: it says that a directory is meant.
  if (path.size() > rootLength && given.back() != L'\\') path.pop_back();
  return 0;
}

int ToWin32LevelPath(const char* native, std::wstring& path) {
  if (const int error = ToWin32Path(native, path)) return error;
  const std::size_t root = Win32RootLength(path);
  while (path.size() > root && path.back() == L'\\') path.pop_back();
  return 0;
}

std::size_t Win32RootLength(const std::wstring& path) {
  if (!IsLiteralPath(path)) return 0;
  // After the prefix, "UNC\server\share" or one name (a drive, a volume), then its separator.
  std::size_t at = 4;
  int parts = 1;
  if (path.compare(4, 4, L"UNC\\") == 0) {
    at = 8;
    parts = 2;
  }
  for (; parts > 0; --parts) {
    at = path.find(L'\\', at);
    if (at == std::wstring::npos) return path.size();
    ++at;
  }
  return at;
}

int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError::kInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NO_UNICODE_TRANSLATION:
      return EILSEQ;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

int ErrnoFromLastError() { return ErrnoFromWin32(::GetLastError()); }
