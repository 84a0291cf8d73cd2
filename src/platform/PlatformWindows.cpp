// The Windows side of Platform.h. Native paths are UTF-8 (WTF-8 for names with a lone surrogate)
// and become UTF-16 only at the Win32 calls; see WindowsSupport.h.
#include "platform/Platform.h"
#include "platform/WindowsSupport.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <deque>

namespace {

// FILETIME counts 100 ns steps since 1601-01-01 (UTC); FileTime counts from 1970-01-01.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

FileTime FromFileTime(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  FileTime result;
  result.seconds = seconds - kSecondsFrom1601To1970;
  result.nanoseconds = static_cast<std::int32_t>(rest * 100);
  return result;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsDirectoryPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opening a directory for its data fails with "access denied"; say what it is instead.
bool FailOpening(const std::wstring& path) {
  const DWORD error = ::GetLastError();
  errno = error == ERROR_ACCESS_DENIED && IsDirectoryPath(path) ? EISDIR : ErrnoFromWin32(error);
  return false;
}

enum class ConsoleEncoding { kLatin1, kUtf8 };

ConsoleEncoding ChooseConsoleEncoding() {
  wchar_t value[16];
  const DWORD length = ::GetEnvironmentVariableW(L"LSPENCRYPT_CONSOLE", value, 16);
  if (length > 0 && length < 16) {
    if (_wcsicmp(value, L"utf-8") == 0 || _wcsicmp(value, L"utf8") == 0) return ConsoleEncoding::kUtf8;
    if (_wcsicmp(value, L"latin-1") == 0 || _wcsicmp(value, L"latin1") == 0) return ConsoleEncoding::kLatin1;
  }
  // 0 without a console, which keeps the single bytes.
  return ::GetConsoleOutputCP() == CP_UTF8 ? ConsoleEncoding::kUtf8 : ConsoleEncoding::kLatin1;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool IsOptionPrefix(wxChar first) { return first == wxT('-') || first == wxT('/'); }

bool IsValidPathArgument(const wxString& argument) {
  // A colon belongs right after a drive letter, also behind the "\\?\" or "\\.\" prefix.
  // Anywhere else it names an alternate data stream of a file ("b.des:hidden"), where an output
  // would hide from every listing, or nothing at all.
  const std::wstring path = argument.ToStdWstring();
  const std::size_t drive = path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0 ? 4 : 0;
  const std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return true;
  if (colon != drive + 1 || path.find(L':', colon + 1) != std::wstring::npos) return false;
  const wchar_t letter = path[drive];
  return (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
}

std::vector<wxString> ProcessArguments(int /*argc*/, char** /*argv*/) {
  // The narrow argv went through the ANSI code page and lost what it cannot hold.
  std::vector<wxString> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(wide[i]);
  ::LocalFree(wide);
  return arguments;
}

namespace {

// Every value GetEnvironmentValue ever returned stays where it is, until it is scrubbed.
std::deque<std::string>& EnvironmentCopies() {
  static std::deque<std::string> values;
  return values;
}

}  // namespace

const char* GetEnvironmentValue(const char* name) {
  std::deque<std::string>& values = EnvironmentCopies();
  std::wstring wideName;
  if (!WideFromNative(name, wideName)) return nullptr;
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), &value[0], static_cast<DWORD>(value.size()));
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
    if (length < value.size()) {
      values.push_back(NativeFromWide(value.c_str(), length));
      return values.back().c_str();
    }
    value.resize(length);
  }
}

bool ConvertArgument(const char* argument, wxString& out) {
  const std::string bytes = argument;
  std::wstring wide;
  if (IsStrictUtf8(bytes) && WideFromNative(bytes, wide)) {
    out = wxString(wide.c_str(), wide.size());
    return true;
  }
  out.clear();
  for (unsigned char c : bytes) out += static_cast<wxChar>(c);
  return false;
}

std::string ConsoleBytes(const wxString& text) {
  static const ConsoleEncoding encoding = ChooseConsoleEncoding();
  const wchar_t* units = text.wc_str();
  const std::size_t length = text.length();
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const wchar_t unit = units[i];
    const bool pair = IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]);
    if (encoding == ConsoleEncoding::kUtf8) {
      // A lone surrogate has no UTF-8 form.
      out += pair                                          ? NativeFromWide(units + i, 2)
             : IsHighSurrogate(unit) || IsLowSurrogate(unit) ? std::string("?")
                                                           : NativeFromWide(units + i, 1);
    } else {
      out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    if (pair) ++i;
  }
  return out;
}

bool ToNativePath(const wxString& path, std::string& out) {
  out = NativeFromWide(path.wc_str(), path.length());
  return out.find('\0') == std::string::npos;
}

void IgnoreBrokenPipe() {
  // A write to a closed pipe fails with EPIPE on Windows and raises nothing. Binary mode lets
  // the console writer's CR LF through as written, instead of "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool IsWritableDirectory(const char* path) {
  std::wstring directory;
  if (!Win32Path(path, directory) || !IsDirectoryPath(directory)) return false;
  // Rights come from access control lists, not from attributes (the read-only attribute of a
  // directory means something else): creating a file is the one reliable test. The probe is
  // hidden and goes away when its handle closes, even if the process dies first.
  std::wstring probe = directory;
  if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/' && probe.back() != L':') probe += L'\\';
  probe += L".lspencrypt-probe-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
  const HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
  ::CloseHandle(handle);
  return true;
}

bool ReadSmallFile(const char* path, std::size_t limit, std::string& content, bool& othersMayRead) {
  content.clear();
  std::wstring widePath;
  if (!Win32Path(path, widePath)) return false;
  const HANDLE handle = ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailOpening(widePath);
  // Only a file on a disk: never a pipe or a device that does not end.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    errno = EINVAL;
    return false;
  }
  // Who else may read it is a matter of the file's access control list, which this does not
  // judge: no note on Windows.
  othersMayRead = false;
  content.resize(limit + 1);
  std::size_t got = 0;
  while (got < content.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - got, 1 << 20));
    if (!::ReadFile(handle, &content[got], want, &n, nullptr)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(handle);
      content.clear();
      errno = ErrnoFromWin32(error);
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  ::CloseHandle(handle);
  content.resize(got);
  return true;
}

bool GetFileStatus(const char* path, FileStatus& status) {
  std::wstring widePath;
  if (!Win32Path(path, widePath)) return false;
  // Attribute access only: it neither conflicts with another program's locks nor needs read
  // rights. Without FILE_FLAG_OPEN_REPARSE_POINT the handle is the target of a link or
  // junction, as stat follows symbolic links.
  const HANDLE handle = ::CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWithLastError();
  const bool looked = StatusOfHandle(handle, status);
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!looked) {
    errno = ErrnoFromWin32(error);
    return false;
  }
  return true;
}

int LookAtDirectory(const std::string& path) {
  // Without the separator at its end, which would make a file "an invalid name" instead.
  std::wstring level;
  if (!Win32LevelPath(path.c_str(), level)) return errno;
  const HANDLE handle = ::CreateFileW(level.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromWin32(::GetLastError());
  FileStatus status;
  const bool looked = StatusOfHandle(handle, status);
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!looked) return ErrnoFromWin32(error);
  return status.isDirectory ? 0 : ENOTDIR;
}

bool StatusOfHandle(HANDLE handle, FileStatus& status, unsigned long* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = ::GetFileType(handle);
  const bool looked = ::GetFileInformationByHandle(handle, &info) != 0;
  status = FileStatus();
  if (attributes != nullptr) *attributes = looked ? info.dwFileAttributes : 0;
  // A device or a pipe: it exists, but it is no file to take.
  if (!looked) return type != FILE_TYPE_DISK;
  status.identity.device = info.dwVolumeSerialNumber;
  status.identity.inode = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  status.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.isRegular = !status.isDirectory && type == FILE_TYPE_DISK;
  // Windows has no permission bits. Everyone may read; the read-only attribute takes away
  // writing; a directory may also be searched. Access control lists are not mapped.
  status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  if (status.isDirectory) status.permissions |= 0111;
  status.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  status.modified = FromFileTime(info.ftLastWriteTime);
  return true;
}

void* OpenEntry(const std::wstring& path, unsigned long access, FileStatus& status, int& error) {
  const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrnoFromWin32(::GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  unsigned long attributes = 0;
  if (!StatusOfHandle(handle, status, &attributes)) {
    error = ErrnoFromWin32(::GetLastError());
    ::CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  // A link may show only to a look by its path: Wine opens the target of a Linux symbolic link
  // whatever the flags, and marks only the path of one that leads to a directory.
  unsigned long levelAttributes = 0;
  bool isLink = false;
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 &&
      LookAtLevel(path, levelAttributes, isLink) && isLink) {
    status.isLink = true;
    status.isRegular = false;
    status.isDirectory = false;
  }
  error = 0;
  return handle;
}

bool ListDirectory(const char* path, std::vector<ListedEntry>& entries) {
  entries.clear();
  std::string pattern = path;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  std::wstring widePattern;
  if (!Win32Path(pattern.c_str(), widePattern)) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(widePattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // The root of an empty drive has not even "." and "..".
    std::wstring directory;
    if (error == ERROR_FILE_NOT_FOUND && Win32Path(path, directory) && IsDirectoryPath(directory)) return true;
    errno = ErrnoFromWin32(error);
    return false;
  }
  do {
    const wchar_t* name = found.cFileName;
    if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    ListedEntry listed;
    listed.nativeName = NativeFromWide(name, std::wcslen(name));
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
  if (error == ERROR_NO_MORE_FILES) return true;
  errno = ErrnoFromWin32(error);
  return false;
}

bool NameFromNative(const std::string& native, wxString& name) {
  std::wstring wide;
  if (IsStrictUtf8(native) && WideFromNative(native, wide)) {
    name = wxString(wide.c_str(), wide.size());
    return true;
  }
  // Only a name with a lone surrogate gets here: show its bytes, decode the rest.
  name.clear();
  for (std::size_t i = 0; i < native.size();) {
    const unsigned char lead = static_cast<unsigned char>(native[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                                             : 0;
    const std::string piece = length > 0 && i + length <= native.size() ? native.substr(i, length) : std::string();
    if (!piece.empty() && IsStrictUtf8(piece) && WideFromNative(piece, wide)) {
      name += wxString(wide.c_str(), wide.size());
      i += length;
    } else {
      name += wxString::Format(wxT("\\x%02x"), static_cast<unsigned>(lead));
      ++i;
    }
  }
  return false;
}


FileTime CurrentFileTime() {
  // The clock the file systems stamp files with: GetSystemTimePreciseAsFileTime runs ahead of
  // it by up to a timer tick, so a file written just after the start could look older.
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return FromFileTime(now);
}

bool FillRandom(std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1 << 20));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, buffer, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    buffer += chunk;
    size -= chunk;
  }
  return true;
}

bool MakeDirectoryTree(const char* path) {
  std::wstring tree;
  if (!Win32LevelPath(path, tree)) return false;
  if (tree.empty()) {
    errno = ENOENT;
    return false;
  }
  const auto make = [](const std::wstring& level) {
    if (::CreateDirectoryW(level.c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    // Another run may have made it a moment ago; that is as good.
    if (error == ERROR_ALREADY_EXISTS && IsDirectoryPath(level)) return true;
    errno = error == ERROR_ALREADY_EXISTS ? EEXIST : ErrnoFromWin32(error);
    return false;
  };
  // The root of a drive or share is never made; it is there or it is not.
  const std::size_t root = Win32RootLength(tree);
  if (tree.size() <= root) {
    if (IsDirectoryPath(tree)) return true;
    errno = ENOENT;
    return false;
  }
  if (make(tree)) return true;
  if (errno != ENOENT) return false;
  // Each missing level in turn, below the root.
  for (std::size_t at = tree.find(L'\\', root); at != std::wstring::npos; at = tree.find(L'\\', at + 1)) {
    const std::wstring level = tree.substr(0, at);
    if (!IsDirectoryPath(level) && !make(level)) return false;
  }
  return make(tree);
}

std::FILE* OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* /*looked*/) {
  std::wstring widePath;
  if (!Win32Path(path, widePath)) return nullptr;
  // Only what is a file on disk is read: a device or a pipe could block or never end.
  const HANDLE handle =
      ::CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailOpening(widePath);
    return nullptr;
  }
  if (!StatusOfHandle(handle, opened) || !opened.isRegular) {
    const int error = opened.isDirectory ? EISDIR : EINVAL;
    ::CloseHandle(handle);
    errno = error;
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(fd, "rb");
  if (file == nullptr) {
    ::_close(fd);
    return nullptr;
  }
  // Callers read whole chunks; a stream buffer would only copy them twice.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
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

void ScrubEnvironmentVariable(const char* name) {
  std::wstring wideName;
  if (!WideFromNative(name, wideName)) return;
  ::SetEnvironmentVariableW(wideName.c_str(), nullptr);
  // The C runtime keeps a copy of its own, which child processes of _spawn would see.
  ::_wputenv_s(wideName.c_str(), L"");
  // The settings are read once, before this is called: no copy is needed any more.
  for (std::string& value : EnvironmentCopies()) {
    if (!value.empty()) ::SecureZeroMemory(&value[0], value.size());
  }
}
