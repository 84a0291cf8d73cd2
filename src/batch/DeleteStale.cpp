#include "batch/DeleteStale.h"

#include "batch/DirectoryWalk.h"
#include "batch/ShownPath.h"
#include "batch/Treatment.h"
#include "coder/FileFormat.h"
#include "log/SystemReason.h"
#include "platform/Directory.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <cerrno>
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
      const Result<FileStatus> looked = level.destination.Look(entry.nativeName, false);
      if (!looked || looked->isLink) continue;
      const FileStatus& status = *looked;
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
// here. The directory, or the error of the last try.
Result<CDirectory> OpenSourceChild(const PassLevel& level, bool namesFold, const Candidate& subdirectory) {
  Result<CDirectory> child = level.source.OpenChild(subdirectory.nativeName, true);
  if (child.Error() != ENOENT || !namesFold) return child;
  const Result<std::vector<ListedEntry>> listed = level.source.List();
  if (!listed) return child;
  const wxString folded = FoldedName(subdirectory.name);
  for (const ListedEntry& entry : *listed) {
    wxString name;
    if (NameFromNative(entry.nativeName, name) && FoldedName(name) == folded)
      return level.source.OpenChild(entry.nativeName, true);
  }
  return child;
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
  const Result<Removal> removal = level.destination.RemoveOutput(
      file.nativeName, encrypted ? FileFormat::kBodyOffset : 0, isOutput, dryRun);
  const wxString path = level.destinationPath + file.name;
  if (!removal) {
    pass.logger.Report(Messages::kCannotDelete, path, SystemReason(removal.Error()));
    return;
  }
  switch (*removal) {
    case Removal::kRemoved:
      pass.logger.Report(dryRun ? Messages::kWouldDelete : Messages::kDeleted, path);
      break;
    case Removal::kLeft:
      break;
    case Removal::kReplaced:
      pass.logger.Report(Messages::kCannotDelete, path, Messages::kReasonChangedWhileRead);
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
  Result<CDirectory> opened = level.destination.OpenChild(nativeName, false);
  const int error = opened.Error();
  // A link is never entered, also one swapped in since the listing; one that went away or
  // became a file has nothing to delete.
  if (error == FileError::kLink || error == ENOENT || error == ENOTDIR) return;
  if (opened) child.destination = std::move(*opened);
  const Result<FileStatus> self = opened ? child.destination.LookAtSelf() : Result<FileStatus>(opened.Why());
  if (!self) {
    pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(child.destinationPath),
                       SystemReason(self.Error()));
    return;
  }
  if (IsWalkedSource(pass.sources.directories, self->identity)) return;
  if (level.source.IsOpen()) {
    // Links followed, as the walk follows them: a source directory reached through a link still
    // has its outputs here.
    Result<CDirectory> source = OpenSourceChild(level, pass.namesFold, subdirectory);
    const int sourceError = source.Error();
    if (source) child.source = std::move(*source);
    if (!source && sourceError != ENOENT && sourceError != ENOTDIR) {
      pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(child.sourcePath),
                         SystemReason(sourceError));
      return;
    }
  }
  PassDirectory(pass, child);
}

// The directory's files in byte order of their names, then, with -R, its subdirectories.
void PassDirectory(Pass& pass, const PassLevel& level) {
  const Result<std::vector<ListedEntry>> listing = level.destination.List();
  if (!listing) {
    pass.logger.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(level.destinationPath),
                       SystemReason(listing.Error()));
    return;
  }
  const std::vector<ListedEntry>& listed = *listing;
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
  const Status opened = root.destination.Open(destinationNative);
  // No destination directory (a dry run, or nothing to write yet): nothing in it to delete.
  if (opened.Error() == ENOENT || opened.Error() == ENOTDIR) return;
  if (!opened) {
    logger.Report(Messages::kCannotReadDirectory, destination.GetPath(wxPATH_GET_VOLUME),
                  SystemReason(opened.Error()));
    return;
  }
  const Result<FileStatus> self = root.destination.LookAtSelf();
  if (self && IsWalkedSource(sources.directories, self->identity)) return;
  if (const Status sourceOpened = root.source.Open(sourceNative); !sourceOpened) {
    logger.Report(Messages::kCannotReadDirectory, source.GetPath(wxPATH_GET_VOLUME),
                  SystemReason(sourceOpened.Error()));
    return;
  }
  Pass pass{run, logger, sources, run.outputs != nullptr && run.outputs->NamesFold()};
  PassDirectory(pass, root);
}
