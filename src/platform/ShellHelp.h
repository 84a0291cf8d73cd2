#pragma once
// How --help writes commands: for the shell the tool is started from, a POSIX shell on Linux,
// cmd and PowerShell on Windows. An example that another shell reads differently does harm: in
// cmd the single quotes of -X'lsp;mnl' stay part of the extensions, and nothing is encrypted.

#include <wx/string.h>

#include <vector>

// An option with a value that holds ";" or "*", quoted so that the shell hands it over whole and
// without the quotes: -X'lsp;mnl' in a POSIX shell, "-Xlsp;mnl" in cmd and PowerShell.
wxString ShellQuoted(const wxString& option, const wxString& value);

// An exit status as the shell shows it: -1 is 255 in a POSIX shell and -1 in cmd and PowerShell.
wxString ShownExitStatus(int status);

// The exit statuses a script meets beyond those the tool returns itself, each "  STATUS  what
// it means" in the columns of the help: on Windows the status of an interrupted run. A POSIX
// shell shows an interrupted run the way it shows every signal (130 for Ctrl+C).
std::vector<wxString> ShellExitStatusLines();

// The example at the end of the help: `command` run from a script that stops when it fails.
std::vector<wxString> ShellExampleLines(const wxString& command);
