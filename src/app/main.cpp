/*
 * Takes the program's name off the front of the arguments, if there are any, and returns Run's
 * exit code.
 */
#include "app/Run.h"
#include "platform/Arguments.h"

#include <vector>

int main(int argc, char** argv) {
  std::vector<wxString> arguments = ProcessArguments(argc, argv);
  const wxString programName = arguments.empty() ? wxString() : ProgramBaseName(arguments.front());
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return Run(arguments, programName);
}
