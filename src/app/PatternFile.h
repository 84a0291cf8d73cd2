#pragma once
// --exclude-from: a file of patterns, one a line.

#include "platform/Result.h"

#include <wx/string.h>

#include <vector>

// The patterns of the file at `path`: every line but blank ones and those starting with "#",
// each without its line end (LF or CR LF); a UTF-8 byte order mark at the start is skipped. A
// failure, at `path`, when the file cannot be read, or with the reason in its text when it is
// longer than 1 MiB or is not UTF-8 text.
Result<std::vector<wxString>> ReadPatternFile(const wxString& path);
