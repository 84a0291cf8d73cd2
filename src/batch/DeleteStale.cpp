#include "batch/DeleteStale.h"

#include "batch/DirectoryWalk.h"
#include "batch/ShownPath.h"
#include "batch/Treatment.h"
#include "coder/FileFormat.h"
#include "log/SystemReason.h"
#include "platform/Directory.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace {

// What stays the same through the pass over the destination tree.
struct Pass {
  const RunContext& run;
  Logger& logger;
  // Never entered nor deleted: when the source tree, or a link in it, leads into the
  // destination, what it leads to holds sources, which from the destination's side have none.
  const WalkedSources& sources;
  // Names in the destination tree that differ only in case lead to one entry.
  bool namesFold;
};

// A directory of the destination tree and the source directory it mirrors.
struct PassLevel {
  CDirectory destination;
  wxString destinationPath;  // shown, with a separator at its end
  // Not open when the source directory does not exist: then nothing below has a source.
  CDirectory source;
  wxString sourcePath;  // shown, with a separator at its end
  // Below the roots as the patterns see it: names and "/" after each; empty at the roots.
  wxString relativePath;
  int depth = 0;  // 0 for the destination root
};

// A file in the destination may be an output of a source it would be written for: one on the
// encrypt list an encrypted one, one on the copy list a copy.
using Candidate = StaleCandidate;

// The files on a list and the subdirectories of a destination directory. The run never writes
// a hidden name, nor one that is not text, so those are no outputs; links are neither outputs
// nor entered. What --exclude leaves out of the source tree is left alone here too, as rsync
// leaves it, whether its source still exists or not: the run did not look at that source.
void SortEntries(const Pass& pass, const PassLevel& level, const std::vector<ListedEntry>& listed,
                 std::vector<Candidate>& files, std::vector<Candidate>& subdirectories) {
  for (const ListedEntry& entry : listed) {
    Candidate candidate{entry.nativeName, wxString(), Treatment::kNone};
    if (entry.hidden || !NameFromNative(entry.nativeName, candidate.name)) continue;
    EntryType type = entry.type;
    if (type == EntryType::kUnknown) {
      FileStatus status;
      if (level.destination.Look(entry.nativeName, false, status) != 0 || status.isLink) continue;
      type = status.isDirectory ? EntryType::kDirectory : status.isRegular ? EntryType::kFile : EntryType::kOther;
    }
    if (pass.run.options.filter.IsExcluded(level.relativePath + candidate.name, type == EntryType::kDirectory))
      continue;
    if (type == EntryType::kDirectory) {
      subdirectories.push_back(candidate);
    } else if (type == EntryType::kFile) {
      candidate.kind = TreatmentOf(pass.run.options, candidate.name);
      if (candidate.kind != Treatment::kNone) files.push_back(candidate);
    }
  }
}

// Opens the source directory that the destination subdirectory `name` mirrors, links followed as
// the walk follows them. Where names fold, a source directory "Sub" wrote into the "sub" found
// here. 0, or the error of the last try.
int OpenSourceChild(const PassLevel& level, bool namesFold, const Candidate& subdirectory, CDirectory& child) {
  const int error = level.source.OpenChild(subdirectory.nativeName, true, child);
  if (error != ENOENT || !namesFold) return error;
  std::vector<ListedEntry> listed;
  if (level.source.List(listed) != 0) return error;
  const wxString folded = FoldedName(subdirectory.name);
  for (const ListedEntry& entry : listed) {
    wxString name;
    if (NameFromNative(entry.nativeName, name) && FoldedName(name) == folded)
      return level.source.OpenChild(entry.nativeName, true, child);
  }
  return error;
}

void DeleteOutputFile(Pass& pass, const PassLevel& level, const Candidate& file) {
  const bool dryRun = pass.run.options.dryRun;
  const bool encrypted = file.kind == Treatment::kEncrypt;
  // A file on the encrypt list is an output only when it is an encrypted file: a plain one of
  // that name may be a source the user keeps there.
  const OutputCheck isOutput = [&pass, encrypted](const FileStatus& opened, const std::uint8_t* start,
                                                  std::size_t size) {
    return IsStaleOutput(pass.sources, encrypted, opened, start, size);
  };
  int error = 0;
  const Removal removal = level.destination.RemoveOutput(file.nativeName,
                                                         encrypted ? FileFormat::kBodyOffset : 0, isOutput, dryRun, error);
  const wxString path = level.destinationPath + file.name;
  switch (removal) {
    case Removal::kRemoved:
      pass.logger.Report(dryRun ? Messages::kWouldDelete : Messages::kDeleted, path);
      break;
    case Removal::kLeft:
      break;
    case Removal::kReplaced:
      pass.logger.Report(Messages::kCannotDelete, path, Messages::kReasonChangedWhileRead);
      break;
    case Removal::kFailed:
      pass.logger.Report(Messages::kCannotDelete, path, SystemReason(error));
      break;
  }
}

void PassDirectory(Pass& pass, const PassLevel& level);

void EnterSubdirectory(Pass& pass, const PassLevel& level, const Candidate& subdirectory) {
  const std::string& nativeName = subdirectory.nativeName;
  PassLevel child;
  child.depth = level.depth + 1;
  child.destinationPath = level.destinationPath + subdirectory.name + wxFileName::GetPathSeparator();
  child.sourcePath = level.sourcePath + subdirectory.name + wxFileName::GetPathSeparator();
  child.relativePath = level.relativePath + subdirectory.name + wxT('/');
  int error = level.destination.OpenChild(nativeName, false, child.destination);
  // A link is never entered, also one swapped in since the listing; one that went away or
  // became a file has nothing to delete.
  if (error == FileError::kLink || error == ENOENT || error == ENOTDIR) return;
  FileStatus self;
  if (error == 0) error = child.destination.LookAtSelf(self);
  if (error != 0) {
    pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(child.destinationPath),
                       SystemReason(error));
    return;
  }
  if (IsWalkedSource(pass.sources.directories, self.identity)) return;
  if (level.source.IsOpen()) {
    // Links followed, as the walk follows them: a source directory reached through a link still
    // has its outputs here.
    error = OpenSourceChild(level, pass.namesFold, subdirectory, child.source);
    if (error != 0 && error != ENOENT && error != ENOTDIR) {
      pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(child.sourcePath), SystemReason(error));
      return;
    }
  }
  PassDirectory(pass, child);
}

// The directory's files in byte order of their names, then, with -R, its subdirectories.
void PassDirectory(Pass& pass, const PassLevel& level) {
  std::vector<ListedEntry> listed;
  if (const int error = level.destination.List(listed)) {
    pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(level.destinationPath),
                       SystemReason(error));
    return;
  }
  std::vector<Candidate> files;
  std::vector<Candidate> subdirectories;
  SortEntries(pass, level, listed, files, subdirectories);
  const Result<std::vector<std::size_t>> stale = FindStale(*pass.run.disk, level.source.IsOpen() ? &level.source : nullptr,
                                                           PathWithoutSeparator(level.sourcePath), pass.namesFold, files);
  if (!stale) {
    // Nothing here or below is deleted on a guess.
    pass.logger.Report(Messages::kCannotReadDirectory, stale.Why().path, SystemReason(stale.Error()));
    return;
  }
  pass.logger.GatherLines();
  for (const std::size_t index : *stale) DeleteOutputFile(pass, level, files[index]);
  pass.logger.FlushLines();
  // The walk took no deeper source directory, and so wrote nothing deeper.
  if (!pass.run.options.recursive || level.depth >= kMaxDepth) return;
  for (const Candidate& subdirectory : subdirectories) EnterSubdirectory(pass, level, subdirectory);
}

}  // namespace

void DeleteStaleOutputs(const RunContext& run, Logger& logger, const wxFileName& source, const wxFileName& destination,
                        const WalkedSources& sources) {
  std::string sourceNative;
  std::string destinationNative;
  // The walk has reported a name that cannot be represented, and wrote nothing.
  if (!ToNativePath(source.GetPath(wxPATH_GET_VOLUME), sourceNative) ||
      !ToNativePath(destination.GetPath(wxPATH_GET_VOLUME), destinationNative))
    return;
  PassLevel root;
  root.sourcePath = PathWithSeparator(source);
  root.destinationPath = PathWithSeparator(destination);
  int error = root.destination.Open(destinationNative);
  // No destination directory (a dry run, or nothing to write yet): nothing in it to delete.
  if (error == ENOENT || error == ENOTDIR) return;
  if (error != 0) {
    logger.Report(Messages::kCannotReadDirectory, destination.GetPath(wxPATH_GET_VOLUME), SystemReason(error));
    return;
  }
  FileStatus self;
  if (root.destination.LookAtSelf(self) == 0 && IsWalkedSource(sources.directories, self.identity)) return;
  if ((error = root.source.Open(sourceNative)) != 0) {
    logger.Report(Messages::kCannotReadDirectory, source.GetPath(wxPATH_GET_VOLUME), SystemReason(error));
    return;
  }
  Pass pass{run, logger, sources, run.outputs != nullptr && run.outputs->NamesFold()};
  PassDirectory(pass, root);
}
