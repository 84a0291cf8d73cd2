#pragma once
// What reaches the console: the bytes of a line and its end, and a reader that went away.

#include <wx/string.h>

#include <string>

// The bytes that go to the console for a text (UTF-8 on POSIX). On Windows the console has
// always had one byte per character: U+0001..U+00FF as the byte of the same value (Latin-1).
// A character above U+00FF has no such byte: the whole text is UTF-8 instead when the console's
// output code page is UTF-8 (65001) or LSPENCRYPT_CONSOLE=utf-8 is set (for pipes and files),
// and otherwise it becomes "?" while the rest of the line stays. LSPENCRYPT_CONSOLE=latin-1
// keeps the single bytes whatever the code page.
std::string ConsoleBytes(const wxString& text);

// What ends a line on the console: CR LF on Windows, where the standard streams are binary
// (see IgnoreBrokenPipe) so that nothing is translated a second time.
#ifdef _WIN32
constexpr char kConsoleLineEnd[] = "\r\n";
#else
constexpr char kConsoleLineEnd[] = "\n";
#endif

// A broken pipe on standard output must not end the process; writes then fail instead. Called
// before anything is written: on Windows, where a broken pipe only fails the write, it switches
// standard output and error to binary mode for the console line ends.
void IgnoreBrokenPipe();

// The errno value of a write to a standard stream that has just failed. A reader that went away
// is EPIPE on every system: the Windows C library reports the system's errors for a pipe whose
// reader has closed it ("the pipe is being closed", "no process is on the other end") as EINVAL.
int FailedWriteError();
