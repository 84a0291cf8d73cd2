#include "platform/Console.h"

#include <cerrno>
#include <csignal>

std::string ConsoleBytes(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  if (bytes.length() > 0 || text.empty()) return std::string(bytes.data(), bytes.length());
  // A character UTF-8 cannot hold (beyond U+10FFFF) would lose the whole line; replace it.
  std::string out;
  for (wxUniChar c : text) {
    // The buffer may point into the string's own conversion: the string must outlive it.
    const wxString single(c);
    const wxScopedCharBuffer one = single.utf8_str();
    out += one.length() > 0 ? std::string(one.data(), one.length()) : std::string("?");
  }
  return out;
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

int FailedWriteError() { return errno; }
