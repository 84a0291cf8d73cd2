#pragma once
// --exclude-from: a file of patterns, one a line.

#include <wx/string.h>

#include <vector>

// Appends the patterns of the file at `path`: every line but blank ones and those starting with
// "#", each without its line end (LF or CR LF); a UTF-8 byte order mark at the start is skipped.
// False, with `patterns` unchanged and the reason in `reason`, when the file cannot be read, is
// longer than 1 MiB or is not UTF-8 text.
bool ReadPatternFile(const wxString& path, std::vector<wxString>& patterns, wxString& reason);
