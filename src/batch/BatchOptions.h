#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// The parsed command line of one run.
struct BatchOptions {
  std::int32_t algorithm = 2;  // 1 for "DES", 2 for "RU"; recorded only, encryption is the same
  bool recursive = false;
  bool overwrite = false;
  wxFileName source;
  wxFileName destination;
  std::vector<wxString> encryptExtensions;
  std::vector<wxString> copyExtensions;
};

// A source with a name or an extension is a single file; otherwise it is a directory.
inline bool IsSingleFileSource(const wxFileName& source) {
  return !source.GetName().empty() || !source.GetExt().empty();
}

// Makes the path absolute against the current directory and resolves "." and "..". Nothing
// else is interpreted: a directory named "$HOME" or "~backup" keeps its name.
inline bool NormalizePath(wxFileName& path) {
  return path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, wxEmptyString, wxPATH_NATIVE);
}
