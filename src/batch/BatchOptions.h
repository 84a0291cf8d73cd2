#pragma once

#include "batch/PathFilter.h"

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
  bool reproducible = false;  // -D: per-file keys derived from each source's content
  bool verify = false;        // --verify: check the outputs against their sources, write nothing
  bool deleteStale = false;   // --delete: remove outputs whose source is gone
  bool keyCheck = false;      // --key-check: print the settings' key check value, nothing else
  wxFileName source;
  wxFileName destination;
  std::vector<wxString> encryptExtensions;
  std::vector<wxString> copyExtensions;
  CPathFilter filter;  // --exclude, --include and --exclude-from, in the order given
};
