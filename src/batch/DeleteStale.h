#pragma once

#include "batch/RunContext.h"
#include "log/Logger.h"

#include <wx/filename.h>

#include <cstdint>
#include <set>
#include <utility>

// What the walk took as sources, by device and inode: the directories it walked and the files on
// a list it looked at. Links in the source tree may lead into the destination tree, and nothing
// they lead to is ever taken for a stale output.
struct WalkedSources {
  const std::set<std::pair<std::uint64_t, std::uint64_t>>& directories;
  const std::set<std::pair<std::uint64_t, std::uint64_t>>& files;
};

// --delete: once the run is done, walks the destination tree (with -R its subdirectories too,
// never through a link) and deletes each output whose source no longer exists: an encrypted file
// on the encrypt list, or a file on the copy list. Anything else stays without a word;
// directories stay. With -N it only says what it would delete.
void DeleteStaleOutputs(const RunContext& run, Logger& logger, const wxFileName& source, const wxFileName& destination,
                        const WalkedSources& sources);
