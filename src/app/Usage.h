#pragma once

#include <wx/string.h>

// The short usage text of -H and of argument errors, with the program's name as it was started.
void PrintUsage(const wxString& programName);

// The complete help of --help: every option, the settings, the exit codes and an example.
void PrintHelp(const wxString& programName);

// "lspencrypt X.Y.Z"
void PrintVersion();
