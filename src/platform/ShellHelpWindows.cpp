// The Windows side of ShellHelp.h: forms that cmd and PowerShell both read the same way.
#include "platform/ShellHelp.h"

#include <windows.h>

#include <cstdint>

// cmd keeps single quotes, and PowerShell ends a command at an unquoted ";": double quotes
// around the whole argument work in both.
wxString ShellQuoted(const wxString& option, const wxString& value) {
  return wxT("\"") + option + value + wxT("\"");
}

// cmd and PowerShell show the whole 32-bit status, signed.
wxString ShownExitStatus(int status) { return wxString::Format(wxT("%d"), static_cast<std::int32_t>(status)); }

std::vector<wxString> ShellExitStatusLines() {
  return {wxT("  ") + ShownExitStatus(static_cast<int>(STATUS_CONTROL_C_EXIT)),
          wxT("       interrupted by Ctrl+C, Ctrl+Break or a closed console (0xC000013A); the"),
          wxT("       temporary files of unfinished writes were removed")};
}

// `if errorlevel 1` would miss the negative statuses: compare with 0.
std::vector<wxString> ShellExampleLines(const wxString& command) {
  return {wxT("Example, in cmd:"),
          wxT("  ") + command,
          wxT("  if %ERRORLEVEL% neq 0 exit /b 1"),
          wxT("and in PowerShell:"),
          wxT("  ") + command,
          wxT("  if ($LASTEXITCODE -ne 0) { exit 1 }")};
}
