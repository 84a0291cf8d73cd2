#include "platform/Arguments.h"

#include <wx/strconv.h>

#include <cstring>

bool IsOptionPrefix(wxChar first) { return first == wxT('-'); }

bool IsHelpRequest(const wxString& /*argument*/) { return false; }

wxString ProgramBaseName(const wxString& programPath) { return programPath.AfterLast(wxT('/')); }

bool IsValidPathArgument(const wxString& /*argument*/) { return true; }

std::vector<wxString> ProcessArguments(int argc, char** argv) {
  std::vector<wxString> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.emplace_back();
    ConvertArgument(argv[i], arguments.back());
  }
  return arguments;
}

namespace {

// Bytes that do not decode are kept as U+DC80..U+DCFF, one for each byte (as Python's
// surrogateescape keeps them): no UTF-8 decodes to these, so the argument stays recognisable as
// one that names nothing the tool can write, and its bytes can still be shown.
constexpr wxChar kEscapeBase = 0xDC00;

bool IsEscapedByte(wxChar c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

wxString EscapedArgument(const char* argument) {
  const std::size_t size = std::strlen(argument);
  wxString out;
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = static_cast<unsigned char>(argument[i]);
    const std::size_t length = lead < 0x80                     ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    const wxString piece = length > 0 && i + length <= size ? wxString::FromUTF8(argument + i, length) : wxString();
    if (piece.empty()) {
      out += static_cast<wxChar>(kEscapeBase + lead);
      ++i;
    } else {
      out += piece;
      i += length;
    }
  }
  return out;
}

}  // namespace

bool ConvertArgument(const char* argument, wxString& out) {
  out = wxString(argument, *wxConvFileName);
  const wxCharBuffer back = out.fn_str();
  if (back.data() != nullptr && std::strcmp(back.data(), argument) == 0) return true;
  out = EscapedArgument(argument);
  return false;
}

bool IsUnconvertedArgument(const wxString& argument, wxString& shown) {
  bool unconverted = false;
  shown.clear();
  for (const wxUniChar c : argument) {
    const wxChar value = static_cast<wxChar>(c.GetValue());
    if (IsEscapedByte(value)) {
      unconverted = true;
      shown += wxString::Format(wxT("\\x%02x"), static_cast<unsigned>(value - kEscapeBase));
    } else {
      shown += c;
    }
  }
  return unconverted;
}
