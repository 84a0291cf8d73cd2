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
  bool update = false;  // -U: only files whose source changed since they were written
  bool dryRun = false;  // -N: say what would be done, change nothing
  int workers = 0;      // -J: threads that encrypt and copy; 0 for one per processor
  bool quiet = false;   // -Q: only failures and the closing lines on standard output
  wxFileName source;
  wxFileName destination;
  std::vector<wxString> encryptExtensions;
  std::vector<wxString> copyExtensions;
};
