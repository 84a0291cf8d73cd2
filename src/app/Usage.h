#pragma once

#include <wx/string.h>

// Set once by Run from the first process argument; shown in the usage text.
extern wxString ProgramName;

// The short usage text of -H and of argument errors.
void PrintUsage();

// The complete help of --help: every option, the settings, the exit codes and an example.
void PrintHelp();

// "lspencrypt X.Y.Z"
void PrintVersion();
