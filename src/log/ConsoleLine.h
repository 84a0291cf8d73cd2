#pragma once

#include <wx/string.h>

#include <cstdio>

// Writes prefix and text (up to the text's first NUL) as one line and flushes it. Once the
// stream has failed, nothing more is written to it for the rest of the run.
void WriteConsoleLine(std::FILE* stream, const char* prefix, const wxString& text);
