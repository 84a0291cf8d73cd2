#pragma once

#include <wx/string.h>

#include <vector>

// Runs the tool on the arguments (without the program name). Returns the exit code: -1 without
// arguments, 1 for -H and every argument, validation or settings error, 0 once the run ran.
int Run(const std::vector<wxString>& arguments, const wxString& programName);
