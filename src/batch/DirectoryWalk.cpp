#include "batch/DirectoryWalk.h"

#include "batch/FileEntry.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// One listed entry of the directory being walked, with both its shown and its native path.
struct Entry {
  wxString name;
  wxString path;
  std::string nativePath;
  bool nameIsText = false;
};

// Lists the directory; one that cannot be listed is reported and yields nothing.
bool ListEntries(Walk& walk, const wxFileName& directory, std::vector<ListedEntry>& listed, std::string& nativeDirectory) {
  const wxString path = directory.GetPath(wxPATH_GET_VOLUME);
  if (!ToNativePath(path, nativeDirectory)) {
    walk.work.Report(Messages::kCannotReadDirectory, path, SystemReason(EILSEQ));
    return false;
  }
  if (!ListDirectory(nativeDirectory.c_str(), listed)) {
    walk.work.Report(Messages::kCannotReadDirectory, path, SystemReason(errno));
    return false;
  }
  return true;
}

Entry MakeEntry(const wxString& directoryPath, const std::string& nativeDirectory, const ListedEntry& listed) {
  Entry entry;
  entry.nameIsText = NameFromNative(listed.nativeName, entry.name);
  entry.path = directoryPath + entry.name;
  entry.nativePath = nativeDirectory;
  if (entry.nativePath.empty() || entry.nativePath.back() != kNativeSeparator) entry.nativePath += kNativeSeparator;
  entry.nativePath += listed.nativeName;
  return entry;
}

// A failed look at an entry that the run was asked to take.
void ReportUnreachable(Walk& walk, const Message& message, const Entry& entry, int error) {
  walk.work.Report(error == ENAMETOOLONG ? Messages::kPathTooLong : message, entry.path, SystemReason(error));
}

bool ChangedAfterStart(const Walk& walk, const FileStatus& status) { return walk.runStart < status.modified; }

enum class Treatment { kNone, kEncrypt, kCopy };

Treatment TreatmentOf(const Walk& walk, const wxString& name) {
  const wxFileName file(name);
  if (HasListedExtension(file, walk.run.options.encryptExtensions)) return Treatment::kEncrypt;
  if (HasListedExtension(file, walk.run.options.copyExtensions)) return Treatment::kCopy;
  return Treatment::kNone;
}

}  // namespace

void ListFiles(Walk& walk, const wxFileName& source, const wxFileName& destination) {
  std::vector<ListedEntry> listed;
  std::string nativeDirectory;
  if (!ListEntries(walk, source, listed, nativeDirectory)) return;
  const wxString sourcePath = PathWithSeparator(source);
  std::shared_ptr<DirectoryPair> directories;
  for (const ListedEntry& item : listed) {
    if (item.type == EntryType::kDirectory) continue;
    const Entry entry = MakeEntry(sourcePath, nativeDirectory, item);
    // Files whose extension is on neither list are none of the run's business.
    const Treatment treatment = TreatmentOf(walk, entry.name);
    if (treatment == Treatment::kNone) continue;
    if (!entry.nameIsText) {
      walk.work.Report(Messages::kNameNotUtf8, entry.path, Messages::kReasonNameNotUtf8);
      continue;
    }
    FileStatus status;
    if (!GetFileStatus(entry.nativePath.c_str(), status)) {
      ReportUnreachable(walk, Messages::kCannotOpenForReading, entry, errno);
      continue;
    }
    if (status.isDirectory) continue;
    // FIFOs, sockets and devices are never opened: a FIFO would block the run.
    if (!status.isRegular) {
      walk.work.Report(Messages::kCannotOpenForReading, entry.path, Messages::kReasonNotRegular);
      continue;
    }
    if (ChangedAfterStart(walk, status)) {
      walk.work.Report(Messages::kFileChanged, entry.path, Messages::kReasonChangedAfterStart);
      continue;
    }
    if (!directories) directories = std::make_shared<DirectoryPair>(source, destination);
    walk.work.Submit([&run = walk.run, directories,
                      file = ListedFile{entry.name, item.nativeName, treatment == Treatment::kEncrypt, status}](
                         Logger& logger) { ProcessFileEntry(run, logger, *directories, file); });
  }
}

void ListSubdirectories(Walk& walk, const wxFileName& source, const wxFileName& destination, int depth) {
  std::vector<ListedEntry> listed;
  std::string nativeDirectory;
  if (!ListEntries(walk, source, listed, nativeDirectory)) return;
  const wxString sourcePath = PathWithSeparator(source);
  for (const ListedEntry& item : listed) {
    if (item.type == EntryType::kFile || item.type == EntryType::kOther) continue;
    const Entry entry = MakeEntry(sourcePath, nativeDirectory, item);
    FileStatus status;
    if (!GetFileStatus(entry.nativePath.c_str(), status)) {
      // A dangling link is no directory; the file lister answers for it.
      if (item.type == EntryType::kDirectory || errno == ENAMETOOLONG)
        ReportUnreachable(walk, Messages::kCannotReadDirectory, entry, errno);
      continue;
    }
    if (!status.isDirectory) continue;
    if (!entry.nameIsText) {
      walk.work.Report(Messages::kNameNotUtf8, entry.path, Messages::kReasonNameNotUtf8);
      continue;
    }
    // The run's own output is never walked, nor a link back to a directory on the current path,
    // which would repeat the tree without end.
    if (walk.hasDestinationRoot && status.identity == walk.destinationRoot) continue;
    if (std::find(walk.path.begin(), walk.path.end(), status.identity) != walk.path.end()) continue;
    if (ChangedAfterStart(walk, status)) {
      walk.work.Report(Messages::kDirectoryChanged, entry.path, Messages::kReasonChangedAfterStart);
      continue;
    }
    wxFileName subdirectory = source;
    subdirectory.AppendDir(entry.name);
    wxFileName destinationSubdirectory = destination;
    destinationSubdirectory.AppendDir(entry.name);
    walk.path.push_back(status.identity);
    VisitSubdirectory(walk, subdirectory, destinationSubdirectory, depth + 1);
    walk.path.pop_back();
  }
}

void VisitSubdirectory(Walk& walk, const wxFileName& source, const wxFileName& destination, int depth) {
  ListFiles(walk, source, destination);
  if (!walk.run.options.recursive) return;
  if (depth < kMaxDepth) {
    ListSubdirectories(walk, source, destination, depth);
  } else {
    walk.work.Report(Messages::kTooDeep, source.GetFullPath() + Messages::kTooDeepEnd);
  }
}
