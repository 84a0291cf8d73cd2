// The Windows side of NativePath.h. Native paths are UTF-8 (WTF-8 for names with a lone
// surrogate) and become UTF-16 only at the Win32 calls; see WindowsSupport.h.
#include "platform/NativePath.h"
#include "platform/FileStatusWindows.h"
#include "platform/WindowsSupport.h"

#include <cwctype>

bool ToNativePath(const wxString& path, std::string& out) {
  out = NativeFromWide(path.wc_str(), path.length());
  return out.find('\0') == std::string::npos;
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

void SplitNativePath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t separator = path.find_last_of("\\/");
  // "C:name" is relative to the drive's current directory, which "C:." names.
  if (separator == std::string::npos && path.size() >= 2 && path[1] == ':') {
    directory = path.substr(0, 2) + ".";
    name = path.substr(2);
    return;
  }
  if (separator == std::string::npos) {
    directory = ".";
    name = path;
    return;
  }
  const bool atRoot = separator == 0 || (separator == 2 && path[1] == ':');
  directory = path.substr(0, atRoot ? separator + 1 : separator);
  name = path.substr(separator + 1);
}

std::string NativeWithSeparator(std::string path) {
  if (path.empty()) return ".\\";
  if (path.size() == 2 && path[1] == ':') return path + ".\\";
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

namespace {

bool IsBareDrive(const wxString& path) {
  return path.length() == 2 && path[1] == wxT(':') && IsDriveLetter(static_cast<wchar_t>(path[0].GetValue()));
}

// The path as lines show it: without the "\\?\" that only the system calls need, unless the
// user wrote it.
std::wstring Shown(const std::wstring& literal) {
  if (literal.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + literal.substr(8);
  if (literal.rfind(L"\\\\?\\", 0) == 0) return literal.substr(4);
  return literal;
}

}  // namespace

bool MakeAbsolutePath(wxFileName& path) {
  const bool directory = path.GetFullName().empty();
  std::string native;
  if (!ToNativePath(path.GetFullPath(), native)) return false;
  // The same resolution as every system call gets, so that what a line shows is what is used.
  std::wstring literal;
  if (native.empty() || ToWin32Path(native.c_str(), literal) != 0) return false;
  const std::wstring shown = IsLiteralPath(path.GetFullPath().ToStdWstring()) ? literal : Shown(literal);
  const wxString absolute(shown.c_str(), shown.size());
  path = directory ? wxFileName::DirName(absolute) : wxFileName(absolute, wxPATH_NATIVE);
  return true;
}

wxFileName DirectoryFileName(const wxString& path) {
  // DirName would add a separator, and wxFileName("C:") is no name at all: "C:." is the same
  // directory.
  return wxFileName::DirName(IsBareDrive(path) ? path + wxT(".") : path);
}

std::string ResolvedPath(const std::string& path) {
  std::wstring wide;
  if (ToWin32Path(path.c_str(), wide) != 0) return std::string();
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
}
