#pragma once

#include "batch/BatchOptions.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

// What the command line asks for once it has been read.
struct ParseResult {
  bool startRun = false;  // true: the options describe a run
  int exitCode = 0;       // otherwise the exit code; the text has been printed
  // A mistake in the command line itself, which ParseCommandLine follows with a line that points
  // at --help (a missing file or a setting is no such mistake).
  bool pointAtHelp = false;
};

// Fills `options` from the arguments (without the program name) and checks them. Every error
// has been printed to standard error. Nothing is created on disk: the run makes its
// destination (PrepareDestination.h).
// `programName` is shown in the usage text.
ParseResult ParseCommandLine(const std::vector<wxString>& arguments, BatchOptions& options,
                             const wxString& programName = wxT("lspencrypt"));

// Appends the ";"-separated, trimmed, non-empty items of `value` to `list`, each without a
// leading ".". Returns false, with `list` unchanged and the first refused item (trimmed) in
// `refused`, when an item holds any of , / \ * ? : or a blank.
bool SplitExtensionList(std::vector<wxString>& list, const wxString& value, wxString& refused);

// Directory form when a directory of that path exists, file form otherwise.
wxFileName MakeSourceFileName(const wxString& argument);
