#pragma once

#include <wx/string.h>

// Set once by Run from the first process argument; shown in the usage text.
extern wxString ProgramName;

void PrintUsage();
