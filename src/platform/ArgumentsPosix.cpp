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

bool ConvertArgument(const char* argument, wxString& out) {
  out = wxString(argument, *wxConvFileName);
  const wxCharBuffer back = out.fn_str();
  return back.data() != nullptr && std::strcmp(back.data(), argument) == 0;
}
