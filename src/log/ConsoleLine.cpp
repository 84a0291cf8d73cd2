#include "log/ConsoleLine.h"

#include "platform/Platform.h"

#include <string>

void WriteConsoleLine(std::FILE* stream, const char* prefix, const wxString& text) {
  if (std::ferror(stream)) return;
  const size_t nul = text.find(wxT('\0'));
  std::string line = prefix;
  line += ConsoleBytes(nul == wxString::npos ? text : text.substr(0, nul));
  line += '\n';
  // One write per line keeps a line whole between other output on the same stream.
  if (std::fwrite(line.data(), 1, line.size(), stream) == line.size()) std::fflush(stream);
}
