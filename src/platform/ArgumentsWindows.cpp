// The Windows side of Arguments.h: the wide command line, and colons that name streams.
#include "platform/Arguments.h"
#include "platform/WindowsSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

bool IsOptionPrefix(wxChar first) { return first == wxT('-') || first == wxT('/'); }

bool IsHelpRequest(const wxString& argument) { return argument == wxT("/?"); }

wxString ProgramBaseName(const wxString& programPath) {
  const std::size_t folderEnd = programPath.find_last_of(wxT("\\/:"));
  wxString name = folderEnd == wxString::npos ? programPath : programPath.Mid(folderEnd + 1);
  if (name.length() > 4 && name.Right(4).CmpNoCase(wxT(".exe")) == 0) name.RemoveLast(4);
  return name;
}

bool IsValidPathArgument(const wxString& argument) {
  const std::wstring path = argument.ToStdWstring();
  // A "\\?\" or "\\.\" prefix is 4 characters long.
  const std::size_t drive = IsLiteralPath(path) ? 4 : 0;
  // Only the "?" of the prefix itself is allowed; past it these are wildcards, redirections or
  // quotes, which no file name holds.
  if (path.find_first_of(L"\"<>|?*", drive) != std::wstring::npos) return false;
  // A colon belongs right after a drive letter, also behind the prefix. Anywhere else it names
  // an alternate data stream of a file ("b.des:hidden"), where an output would hide from every
  // listing, or nothing at all.
  const std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return true;
  if (colon != drive + 1 || path.find(L':', colon + 1) != std::wstring::npos) return false;
  return IsDriveLetter(path[drive]);
}

bool MayMakeLastName(const wxString& path) {
  std::wstring name = path.ToStdWstring();
  if (IsLiteralPath(name)) return true;
  const std::size_t end = name.find_last_not_of(L"\\/");
  if (end == std::wstring::npos) return true;
  name.erase(end + 1);
  const std::size_t start = name.find_last_of(L"\\/:");
  if (start != std::wstring::npos) name.erase(0, start + 1);
  if (name.empty() || name == L"." || name == L"..") return true;
  return name.back() != L' ' && name.back() != L'.';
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

// The wide command line holds every character as typed.
bool IsUnconvertedArgument(const wxString& /*argument*/, wxString& shown) {
  shown.clear();
  return false;
}
