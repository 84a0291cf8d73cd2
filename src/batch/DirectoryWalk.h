#pragma once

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
  // The destination root, which the walk never enters, whatever its spelling.
  bool hasDestinationRoot = false;
  FileIdentity destinationRoot;
  // The directories from the source root down to the one being listed, so that a link back to
  // one of them is not walked again.
  std::vector<FileIdentity> path;
  // Every directory walked in this run: one reached again through another link is not walked a
  // second time, which would repeat its tree (and, with links to each other, without bound).
  std::set<std::pair<std::uint64_t, std::uint64_t>> walked;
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
