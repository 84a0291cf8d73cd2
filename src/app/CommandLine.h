#pragma once

#include "batch/BatchOptions.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

// Fills `options` from the arguments (without the program name) and, for a directory run,
// creates the destination directory. Returns 0 when the run may start, otherwise the exit code;
// every error has been printed to standard error.
int ParseCommandLine(const std::vector<wxString>& arguments, BatchOptions& options);

// Appends the ";"-separated, trimmed, non-empty items of `value` to `list`.
void SplitExtensionList(std::vector<wxString>& list, const wxString& value);

// Directory form when a directory of that path exists, file form otherwise.
wxFileName MakeSourceFileName(const wxString& argument);
