#include "platform/Arguments.h"
#include "platform/Utf8Posix.h"

#include <wx/strconv.h>

#include <cstring>

bool IsOptionPrefix(wxChar first) { return first == wxT('-'); }

bool IsHelpRequest(const wxString& /*argument*/) { return false; }

wxString ProgramBaseName(const wxString& programPath) { return programPath.AfterLast(wxT('/')); }

bool IsValidPathArgument(const wxString& /*argument*/) { return true; }

bool MayMakeLastName(const wxString& /*path*/) { return true; }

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

wxString EscapedByte(unsigned char byte) { return wxString(static_cast<wxChar>(kEscapeBase + byte)); }

}  // namespace

bool ConvertArgument(const char* argument, wxString& out) {
  out = wxString(argument, *wxConvFileName);
  const wxCharBuffer back = out.fn_str();
  if (back.data() != nullptr && std::strcmp(back.data(), argument) == 0) return true;
  out = DecodeUtf8(argument, std::strlen(argument), EscapedByte);
  return false;
}

bool IsUnconvertedArgument(const wxString& argument, wxString& shown) {
  bool unconverted = false;
  shown.clear();
  for (const wxUniChar c : argument) {
    const wxChar value = static_cast<wxChar>(c.GetValue());
    if (IsEscapedByte(value)) {
      unconverted = true;
      shown += ShownByte(static_cast<unsigned char>(value - kEscapeBase));
    } else {
      shown += c;
    }
  }
  return unconverted;
}
