#pragma once
// How the process's arguments arrive and which of them the tool may take: POSIX hands over bytes,
// Windows a wide command line, and "/" starts an option only where it cannot start a path.

#include <wx/string.h>

#include <vector>

// True when an argument starting with this character is an option. On POSIX "/" starts every
// absolute path, so only "-" counts there; on Windows both do.
bool IsOptionPrefix(wxChar first);

// True for the argument that asks for the full help the way the system's own tools are asked:
// "/?" on Windows; none on POSIX, where "/?" is a path.
bool IsHelpRequest(const wxString& argument);

// The program's name as a user types it: without its folder, and on Windows without ".exe", so
// that the usage text reads the same wherever the program lies.
wxString ProgramBaseName(const wxString& programPath);

// False for a path argument that names no file the tool should read or write. On Windows a colon
// anywhere but right after a drive letter names an alternate data stream ("b.des:hidden") or
// nothing, and no name holds " < > | ? * ("C:\out dir\" typed in cmd arrives as
// C:\out dir"), the "?" of a "\\?\" prefix the user wrote aside; on POSIX every argument is a
// path.
bool IsValidPathArgument(const wxString& argument);

// False for a path whose last name must not be made: on Windows one ending in a space or a dot
// ("." and ".." aside), which cmd and Explorer cannot delete and which a stray blank in
// "set DEST=dist\lisp " would bring. The user's "\\?\" form asks for the name as written. A
// name that is there already is used as it is: ask only for a path that does not exist.
bool MayMakeLastName(const wxString& path);

// The process's arguments, the program name first, converted like file names. On POSIX from
// `argv` (see ConvertArgument); on Windows from the wide command line, so that every character
// arrives whatever the ANSI code page.
std::vector<wxString> ProcessArguments(int argc, char** argv);

// Converts a process argument the way file names are converted. Returns false when the bytes do
// not convert faithfully (not UTF-8 on POSIX). `out` then holds a form that IsUnconvertedArgument
// recognises (on POSIX) or a lossy one, each byte read as one character (on Windows, where only
// tests convert narrow arguments): never one that names a file the bytes did not name.
bool ConvertArgument(const char* argument, wxString& out);

// True for an argument that ConvertArgument could not convert: it must not be used, since it
// names no file the tool can read or write under that name. `shown` is then the argument as a
// line shows it, each byte that does not decode as \xhh, as names inside trees are shown.
bool IsUnconvertedArgument(const wxString& argument, wxString& shown);
