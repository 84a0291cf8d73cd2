#include "platform/ShellHelp.h"

wxString ShellQuoted(const wxString& option, const wxString& value) { return option + wxT("'") + value + wxT("'"); }

// A POSIX parent sees the low eight bits of the status.
wxString ShownExitStatus(int status) { return wxString::Format(wxT("%d"), status & 0xFF); }

std::vector<wxString> ShellExitStatusLines() { return {}; }

std::vector<wxString> ShellExampleLines(const wxString& command) {
  return {wxT("Example:"), wxT("  ") + command + wxT(" || exit 1")};
}
