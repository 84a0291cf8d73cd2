#pragma once

#include "batch/Containment.h"
#include "batch/OrderedWork.h"
#include "batch/RunContext.h"
#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/OutputDirectory.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Directories nested deeper than this below the source are not listed.
constexpr int kMaxDepth = 100;

// What stays the same through one walk, and what it has seen.
struct Walk {
  const RunContext& run;
  // Takes the walk's own lines and the work for each file, and prints all in walk order.
  COrderedWork& work;
  // What the walk has entered, and the destination it never enters.
  TreeBounds bounds;
};

// One directory of the walk: the source opened, the destination it mirrors into.
struct WalkLevel {
  std::shared_ptr<const CDirectory> source;
  wxString sourcePath;  // shown, with a separator at its end
  std::shared_ptr<COutputDirectory> destination;
  wxString destinationPath;  // shown, with a separator at its end
  // Below the source root as the patterns see it: names and "/" after each; empty at the root.
  wxString relativePath;
  int depth = 0;  // 0 for the source root
};

// Lists the directory once, hands each of its files whose extension is on a list to
// ProcessFileEntry on the workers, a few at a time, reports each such file it must leave out, counts the other files (hidden and
// excluded ones too) as ignored, and then, with -R, walks its subdirectories the same way;
// without -R it names each subdirectory it does not enter, hidden and excluded ones aside.
// Entries come in byte order of their names.
void WalkDirectory(Walk& walk, const WalkLevel& level);
