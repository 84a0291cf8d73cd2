#pragma once

#include "platform/Platform.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// The parsed command line of one run.
struct BatchOptions {
  std::int32_t algorithm = 2;  // 1 for "DES", 2 for "RU"; recorded only, encryption is the same
  bool recursive = false;
  bool overwrite = false;
  bool update = false;  // -U: only files whose source changed since they were written
  bool dryRun = false;  // -N: say what would be done, change nothing
  int workers = 0;      // -J: threads that encrypt and copy; 0 for one per processor
  wxFileName source;
  wxFileName destination;
  std::vector<wxString> encryptExtensions;
  std::vector<wxString> copyExtensions;
};

// How the outputs of a run are written.
struct OutputRules {
  // An existing destination may be replaced (-O, or -U for a changed source); without it one
  // that appears meanwhile, written by another run, is left alone.
  bool replaceExisting = true;
  bool dryRun = false;
  // Outputs take their source's modification time, so that a later -U run can tell they are
  // up to date.
  bool keepSourceTime = false;
};

inline OutputRules RulesFor(const BatchOptions& options) {
  OutputRules rules;
  rules.replaceExisting = options.overwrite || options.update;
  rules.dryRun = options.dryRun;
  rules.keepSourceTime = options.update;
  return rules;
}

// A source with a name or an extension is a single file; otherwise it is a directory.
inline bool IsSingleFileSource(const wxFileName& source) {
  return !source.GetName().empty() || !source.GetExt().empty();
}

// Makes the path absolute against the current directory and resolves "." and "..". Nothing
// else is interpreted: a directory named "$HOME" or "~backup" keeps its name.
inline bool NormalizePath(wxFileName& path) {
  return path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, wxEmptyString, wxPATH_NATIVE);
}
