#include "batch/DirectoryWalk.h"

#include "batch/FileEntry.h"
#include "batch/ShownPath.h"
#include "batch/SourceAdmission.h"
#include "batch/Treatment.h"
#include "log/SystemReason.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <wx/filename.h>

#include <cerrno>
#include <string>

namespace {

// One listed entry of the directory being walked.
struct Entry {
  const ListedEntry* listed;
  wxString name;
  wxString path;
  bool nameIsText = false;
  bool looked = false;
  FileStatus status;
};

// Files are handed to the workers a batch at a time, one hand-over for several files. A line of
// the walk's own goes out after the batch before it, so every line keeps walk order.
class CFileBatch {
 public:
  CFileBatch(Walk& walk, const WalkLevel& level) : m_walk(walk), m_level(level) {}
  CFileBatch(const CFileBatch&) = delete;
  CFileBatch& operator=(const CFileBatch&) = delete;
  ~CFileBatch() { Flush(); }

  void Add(ListedFile file) {
    m_files.push_back(std::move(file));
    if (m_files.size() >= kFilesPerBatch) Flush();
  }
  void Report(const Message& message, const wxString& path, const wxString& reason = wxString()) {
    Flush();
    m_walk.work.Report(message, path, reason);
  }
  Logger& Lines() {
    Flush();
    return m_walk.work;
  }

 private:
  // Enough to make a hand-over cheap beside the files' work; few enough that a directory of a
  // few large files still spreads over the workers.
  static constexpr std::size_t kFilesPerBatch = 8;

  void Flush() {
    if (m_files.empty()) return;
    if (!m_directories) {
      m_directories = std::make_shared<DirectoryPair>(
          DirectoryPair{m_level.source, m_level.destination, m_level.sourcePath, m_level.destinationPath});
    }
    m_walk.work.Submit([&run = m_walk.run, directories = m_directories, files = std::move(m_files)](Logger& logger) {
      for (const ListedFile& file : files) ProcessFileEntry(run, logger, *directories, file);
    });
    m_files.clear();
  }

  Walk& m_walk;
  const WalkLevel& m_level;
  std::shared_ptr<DirectoryPair> m_directories;
  std::vector<ListedFile> m_files;
};

// Whether the entry is a directory, links followed; only an entry the listing could not type
// is looked at.
bool IsDirectoryEntry(const WalkLevel& level, Entry& entry) {
  if (entry.listed->type != EntryType::kUnknown) return entry.listed->type == EntryType::kDirectory;
  const Result<FileStatus> looked = level.source->Look(entry.listed->nativeName, true);
  if (!looked) return false;
  entry.status = *looked;
  entry.looked = true;
  return entry.status.isDirectory;
}

// An entry that --exclude leaves out is passed over as a hidden one is: a directory without a
// word, a file counted as ignored. True when it is left out.
bool LeaveOutExcluded(Walk& walk, const WalkLevel& level, Entry& entry, CFileBatch& batch) {
  const CPathFilter& filter = walk.run.options.filter;
  if (filter.IsEmpty()) return false;
  const bool isDirectory = IsDirectoryEntry(level, entry);
  if (!filter.IsExcluded(level.relativePath + entry.name, isDirectory)) return false;
  if (!isDirectory) batch.Report(Messages::kIgnored, entry.path);
  return true;
}

// A subdirectory is walked with -R; without it the user is told what was left out, since a
// run that encrypts nothing looks the same as one that found nothing.
void TakeSubdirectory(Walk& walk, Entry& entry, std::vector<Entry*>& subdirectories, CFileBatch& batch) {
  if (walk.run.options.recursive) {
    subdirectories.push_back(&entry);
  } else {
    batch.Report(Messages::kSubdirectoryNotEntered, entry.path);
  }
}

// The files of the directory; the entries that may be subdirectories are kept for later. A file
// the listing typed as regular is handed over unlooked: the worker that takes it looks.
void HandFiles(Walk& walk, const WalkLevel& level, std::vector<Entry>& entries, std::vector<Entry*>& subdirectories) {
  const bool recursive = walk.run.options.recursive;
  CFileBatch batch(walk, level);
  for (Entry& entry : entries) {
    const EntryType type = entry.listed->type;
    // Hidden subdirectories are left out without a word; hidden files are counted as ignored.
    if (entry.listed->hidden) {
      if (!IsDirectoryEntry(level, entry)) batch.Report(Messages::kIgnored, entry.path);
      continue;
    }
    if (LeaveOutExcluded(walk, level, entry, batch)) continue;
    if (type == EntryType::kDirectory) {
      TakeSubdirectory(walk, entry, subdirectories, batch);
      continue;
    }
    // Files whose extension is on neither list are none of the run's business.
    const Treatment treatment = TreatmentOf(walk.run.options, entry.name);
    if (treatment == Treatment::kNone) {
      if (recursive && type == EntryType::kUnknown) {
        // The walk tells a link to a directory from one to a file.
        subdirectories.push_back(&entry);
      } else if (IsDirectoryEntry(level, entry)) {
        TakeSubdirectory(walk, entry, subdirectories, batch);
      } else {
        batch.Report(Messages::kIgnored, entry.path);
      }
      continue;
    }
    if (!entry.nameIsText) {
      batch.Report(Messages::kNameNotUtf8, entry.path, Messages::kReasonNameNotUtf8);
      continue;
    }
    ListedFile file;
    file.name = entry.name;
    file.nativeName = entry.listed->nativeName;
    file.encrypt = treatment == Treatment::kEncrypt;
    file.destinationName = entry.name;
    file.destinationNativeName = entry.listed->nativeName;
    if (type == EntryType::kFile && !entry.looked) {
      file.status.isRegular = true;
      file.looked = false;
      batch.Add(std::move(file));
      continue;
    }
    // A link or an entry the listing could not type: whether it is a directory decides here.
    if (!entry.looked) {
      const Result<FileStatus> looked = level.source->Look(entry.listed->nativeName, true);
      if (!looked) {
        ReportUnreachable(batch.Lines(), Messages::kCannotOpenForReading, entry.path, looked.Why());
        continue;
      }
      entry.status = *looked;
      entry.looked = true;
    }
    if (entry.status.isDirectory) {
      TakeSubdirectory(walk, entry, subdirectories, batch);
      continue;
    }
    if (!AdmitSource(walk.run, batch.Lines(), entry.path, entry.status)) continue;
    file.status = entry.status;
    batch.Add(std::move(file));
  }
}

void VisitSubdirectory(Walk& walk, const WalkLevel& level, Entry& entry) {
  const std::string& nativeName = entry.listed->nativeName;
  if (!entry.looked) {
    const Result<FileStatus> looked = level.source->Look(nativeName, true);
    if (looked) entry.status = *looked;
    if (const int error = looked.Error()) {
      // A dangling link is no directory; the file pass answers for it when it is on a list.
      if (entry.listed->type == EntryType::kDirectory || error == ENAMETOOLONG) {
        ReportUnreachable(walk.work, Messages::kCannotReadDirectory, entry.path, looked.Why());
      } else {
        walk.work.Report(Messages::kIgnored, entry.path);
      }
      return;
    }
  }
  if (!entry.status.isDirectory) {
    // Only an untyped entry on neither list comes here as a file.
    if (entry.listed->type != EntryType::kDirectory) walk.work.Report(Messages::kIgnored, entry.path);
    return;
  }
  if (!entry.nameIsText) {
    walk.work.Report(Messages::kNameNotUtf8, entry.path, Messages::kReasonNameNotUtf8);
    return;
  }
  const FileIdentity identity = entry.status.identity;
  // The run's own output is never walked, nor a link back to a directory on the current path,
  // which would repeat the tree without end.
  switch (VisitOf(walk.bounds, identity)) {
    case Visit::kWalk:
      break;
    case Visit::kDestinationRoot:
    case Visit::kOnPath:
      return;
    case Visit::kWalkedBefore:
      walk.work.Report(Messages::kAlreadyWalked, entry.path, Messages::kReasonAlreadyWalked);
      return;
  }
  if (ChangedAfterStart(walk.run, entry.status)) {
    walk.work.Report(Messages::kDirectoryChanged, entry.path, Messages::kReasonChangedAfterStart);
    return;
  }
  WalkLevel child;
  child.sourcePath = entry.path + wxFileName::GetPathSeparator();
  child.destinationPath = level.destinationPath + entry.name + wxFileName::GetPathSeparator();
  child.relativePath = level.relativePath + entry.name + wxT('/');
  child.depth = level.depth + 1;
  child.destination = std::make_shared<COutputDirectory>(level.destination, nativeName);
  if (child.destination->Look().Error() == FileError::kLink) {
    walk.work.Report(Messages::kDestinationLink, PathWithoutSeparator(child.destinationPath),
                     SystemReason(FileError::kLink));
    return;
  }
  Result<CDirectory> source = level.source->OpenChild(nativeName, true);
  if (!source) {
    ReportUnreachable(walk.work, Messages::kCannotReadDirectory, entry.path, source.Why());
    return;
  }
  child.source = std::make_shared<CDirectory>(std::move(*source));
  EnterBounds(walk.bounds, identity);
  WalkDirectory(walk, child);
  LeaveBounds(walk.bounds);
}

}  // namespace

void WalkDirectory(Walk& walk, const WalkLevel& level) {
  const Result<std::vector<ListedEntry>> listing = level.source->List();
  if (!listing) {
    walk.work.Report(Messages::kCannotReadDirectory, PathWithoutSeparator(level.sourcePath),
                     SystemReason(listing.Error()));
    return;
  }
  const std::vector<ListedEntry>& listed = *listing;
  std::vector<Entry> entries(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    Entry& entry = entries[i];
    entry.listed = &listed[i];
    entry.nameIsText = NameFromNative(listed[i].nativeName, entry.name);
    entry.path = level.sourcePath + entry.name;
  }
  std::vector<Entry*> subdirectories;
  HandFiles(walk, level, entries, subdirectories);
  if (!walk.run.options.recursive) return;
  if (level.depth >= kMaxDepth) {
    walk.work.Report(Messages::kTooDeep, level.sourcePath + Messages::kTooDeepEnd);
    return;
  }
  for (Entry* entry : subdirectories) VisitSubdirectory(walk, level, *entry);
}
