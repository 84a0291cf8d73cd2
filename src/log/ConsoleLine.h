#pragma once

#include <wx/string.h>

#include <cstdio>
#include <string>

// Writes prefix and text (up to the text's first NUL) as one line and flushes it. Control
// characters and bidirectional controls in the text are shown escaped (see EscapeForConsole), so
// one call is always one line on the console. Once the stream has failed, nothing more is
// written to it for the rest of the run.
void WriteConsoleLine(std::FILE* stream, const char* prefix, const wxString& text);

// The bytes WriteConsoleLine writes, line end included.
std::string ConsoleLine(const char* prefix, const wxString& text);
// Writes whole lines with one write and flushes them, unless the stream has failed before.
void WriteConsoleBytes(std::FILE* stream, const std::string& lines);

// Why standard output could not be written (a full disk, an I/O error): the errno value of the
// first such failure, 0 while there was none. A reader that went away (EPIPE) is no failure: a
// run piped into `head` has done its work.
int StandardOutputError();

// A file name may hold a line feed, a carriage return or a terminal escape sequence; printed raw
// it would forge or hide lines. C0 and C1 controls and DEL become \xHH, the bidirectional
// embedding, override and isolate controls \u202e and the like. Everything else is unchanged.
wxString EscapeForConsole(const wxString& text);
