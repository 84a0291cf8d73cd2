#pragma once

#include "batch/BatchOptions.h"
#include "batch/OrderedWork.h"
#include "batch/RunContext.h"
#include "log/Logger.h"
#include "platform/Platform.h"

#include <wx/filename.h>

#include <vector>

// Directories nested deeper than this below the source are not listed.
constexpr int kMaxDepth = 100;

// What stays the same through one walk.
struct Walk {
  const RunContext& run;
  // Takes the walk's own lines and the work for each file, and prints all in walk order.
  COrderedWork& work;
  // Entries modified later than this were changed after the run started (or are the run's own
  // output) and are left out.
  FileTime runStart;
  // The destination root, which the walk never enters, whatever its spelling.
  bool hasDestinationRoot = false;
  FileIdentity destinationRoot;
  // The directories from the source root down to the one being listed, so that a link back to
  // one of them is not walked again.
  std::vector<FileIdentity> path;
};

// Hands every file lying directly in `source` whose extension is on a list to ProcessFileEntry,
// and reports each such file it must leave out.
void ListFiles(Walk& walk, const wxFileName& source, const wxFileName& destination);

// Visits every subdirectory of `source` with the matching destination subdirectory.
// `walk.path` ends with `source` itself.
void ListSubdirectories(Walk& walk, const wxFileName& source, const wxFileName& destination, int depth);

void VisitSubdirectory(Walk& walk, const wxFileName& source, const wxFileName& destination, int depth);
