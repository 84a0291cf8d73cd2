/*
 * Finds outputs whose source is gone, in two steps. FindStale compares names only and gives
 * indexes into the caller's list; IsStaleOutput then judges a file once it is opened, by its
 * identity and first bytes. A name found stale is therefore not yet enough to delete the file.
 */
#include "batch/StaleOutputs.h"

#include "batch/RunOutputs.h"
#include "coder/FileFormat.h"
#include "platform/NativePath.h"

bool IsWalkedSource(const std::set<std::pair<std::uint64_t, std::uint64_t>>& identities, const FileIdentity& identity) {
  return identities.count({identity.device, identity.inode}) != 0;
}

Result<std::vector<std::size_t>> FindStale(const DiskInterface& disk, const CDirectory* source,
                                           const wxString& sourcePath, bool namesFold,
                                           const std::vector<StaleCandidate>& files) {
  std::vector<std::size_t> stale;
  if (files.empty()) return stale;
  std::vector<std::string> listed;
  // With no source directory `listed` stays empty, so every candidate comes out stale.
  if (source != nullptr) {
    Result<std::vector<std::string>> names = disk.ListNames(*source, sourcePath);
    if (!names) return names.Why();
    listed = std::move(*names);
  }
  const std::set<std::string> names(listed.begin(), listed.end());
  std::set<wxString> folded;
  if (namesFold) {
    for (const std::string& native : listed) {
      wxString name;
      // A name that does not convert is left out here but still counts in `names`, by its exact
      // bytes.
      if (NameFromNative(native, name)) folded.insert(FoldedName(name));
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // With "A.lsp" in the source, the candidate "a.lsp" misses in `names` but is found in
    // `folded`, so it is kept; where names do not fold it is stale.
    if (names.count(files[i].nativeName) == 0 && (!namesFold || folded.count(FoldedName(files[i].name)) == 0))
      stale.push_back(i);
  }
  return stale;
}

bool IsStaleOutput(const WalkedSources& sources, bool encrypted, const FileStatus& opened, const std::uint8_t* start,
                   std::size_t size) {
  if (IsWalkedSource(sources.files, opened.identity)) return false;
  return !encrypted || FileFormat::IsEncryptedFile(start, size);
}
