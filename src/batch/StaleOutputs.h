#pragma once
// --delete's two questions: which files of a destination directory have lost their source, and
// whether a file found under such a name is an output this tool may delete.

#include "batch/DiskInterface.h"
#include "batch/Treatment.h"
#include "platform/FileStatus.h"
#include "platform/Result.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDirectory;

// What the walk took as sources, by device and inode: the directories it walked and the files on
// a list it looked at. Links in the source tree may lead into the destination tree, and nothing
// they lead to is ever taken for a stale output.
struct WalkedSources {
  const std::set<std::pair<std::uint64_t, std::uint64_t>>& directories;
  const std::set<std::pair<std::uint64_t, std::uint64_t>>& files;
};

bool IsWalkedSource(const std::set<std::pair<std::uint64_t, std::uint64_t>>& identities, const FileIdentity& identity);

// A file of a destination directory that is on a list, and so may be an output.
struct StaleCandidate {
  std::string nativeName;
  wxString name;
  Treatment kind = Treatment::kNone;
};

// The candidates whose source no longer exists, by their index: nothing of that name in the
// source directory (`source`, shown as `sourcePath`; null when it does not exist), a link there
// counting as a source; where the destination's names fold, nothing of a name that folds to it
// either, since a source "A.lsp" was written to the "a.lsp" found here. The source directory is
// listed once, however many candidates there are. Its failure to be listed fails the whole:
// then it cannot be told which files are outputs of a source that is still there.
Result<std::vector<std::size_t>> FindStale(const DiskInterface& disk, const CDirectory* source,
                                           const wxString& sourcePath, bool namesFold,
                                           const std::vector<StaleCandidate>& files);

// Whether the file opened at a stale name (`opened`, starting with `size` bytes of `start`) is
// an output to delete: never what a source link leads to, and for a name on the encrypt list
// only an encrypted file, since a plain one there may be a source the user keeps.
bool IsStaleOutput(const WalkedSources& sources, bool encrypted, const FileStatus& opened, const std::uint8_t* start,
                   std::size_t size);
