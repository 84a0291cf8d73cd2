/*
 * Turns text into single escaped lines, writes them to a stream and remembers why standard output
 * first failed. WriteConsoleLine has ConsoleLine build the bytes and WriteConsoleBytes write and
 * flush them; a failure goes through NoteFailure into a shared atomic that StandardOutputError
 * reads. The prefix is not escaped, so callers must pass plain text there.
 */
#include "log/ConsoleLine.h"

#include "platform/Console.h"

#include <atomic>
#include <cerrno>

namespace {

bool IsBidiControl(wxUint32 c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool IsControl(wxUint32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The stream's own error flag cannot tell a full disk from a closed pipe; the errno of the
// moment can.
std::atomic<int> g_standardOutputError{0};

void NoteFailure(std::FILE* stream, int error) {
  if (stream != stdout || error == EPIPE) return;
  int none = 0;
  // Stores only while the value is still 0, so the first failure stays even if threads race. An
  // unknown error becomes EIO because 0 means no failure.
  g_standardOutputError.compare_exchange_strong(none, error != 0 ? error : EIO);
}

}  // namespace

wxString EscapeForConsole(const wxString& text) {
  wxString escaped;
  escaped.reserve(text.length());
  for (wxUniChar c : text) {
    const wxUint32 value = c.GetValue();
    if (IsControl(value)) {
      escaped += wxString::Format(wxT("\\x%02x"), static_cast<unsigned>(value));
    } else if (IsBidiControl(value)) {
      escaped += wxString::Format(wxT("\\u%04x"), static_cast<unsigned>(value));
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string ConsoleLine(const char* prefix, const wxString& text) {
  // The cut comes before escaping, which would turn the NUL into a visible \x00 and keep the rest.
  const size_t nul = text.find(wxT('\0'));
  std::string line = prefix;
  line += ConsoleBytes(EscapeForConsole(nul == wxString::npos ? text : text.substr(0, nul)));
  line += kConsoleLineEnd;
  return line;
}

void WriteConsoleBytes(std::FILE* stream, const std::string& lines) {
  if (std::ferror(stream)) return;
  errno = 0;
  // One write keeps a line whole between other output on the same stream.
  if (std::fwrite(lines.data(), 1, lines.size(), stream) == lines.size() && std::fflush(stream) == 0) return;
  NoteFailure(stream, FailedWriteError());
}

int StandardOutputError() { return g_standardOutputError.load(); }

void WriteConsoleLine(std::FILE* stream, const char* prefix, const wxString& text) {
  WriteConsoleBytes(stream, ConsoleLine(prefix, text));
}
