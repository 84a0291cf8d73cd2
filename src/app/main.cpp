#include "app/Run.h"
#include "platform/Platform.h"

#include <vector>

int main(int argc, char** argv) {
  std::vector<wxString> arguments;
  for (int i = 1; i < argc; ++i) {
    wxString argument;
    // An argument that does not convert keeps a lossy form, which names no existing file.
    ConvertArgument(argv[i], argument);
    arguments.push_back(argument);
  }
  wxString programName;
  ConvertArgument(argc > 0 ? argv[0] : "", programName);
  return Run(arguments, programName);
}
