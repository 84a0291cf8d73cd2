#include "batch/DirectoryWalk.h"

#include "batch/FileEntry.h"

#include <wx/dir.h>
#include <wx/filefn.h>

#include <algorithm>
#include <string>

namespace {

// Whole seconds on both sides: an entry changed in the second the run started is left out.
bool IsOlderThan(const FileStatus& status, const wxDateTime& runStart) {
  return status.modified.seconds < static_cast<std::int64_t>(runStart.GetTicks());
}

// Lists the names of one kind (wxDIR_FILES or wxDIR_DIRS, hidden entries left out) in the
// directory, in the file system's order; a directory that cannot be listed is reported.
template <typename Visit>
void ForEachEntry(const wxFileName& directory, int kind, Logger& logger, Visit visit) {
  const wxString path = directory.GetPath(wxPATH_GET_VOLUME);
  wxDir listing(path);
  if (!listing.IsOpened()) {
    logger.Error(wxT("Cannot read directory: ") + path);
    return;
  }
  wxString name;
  for (bool more = listing.GetFirst(&name, wxEmptyString, kind); more; more = listing.GetNext(&name)) visit(path, name);
}

}  // namespace

void ListFiles(const wxFileName& source, const BatchOptions& options, Logger& logger, const wxFileName& destination,
               const wxDateTime& runStart) {
  ForEachEntry(source, wxDIR_FILES, logger, [&](const wxString& path, const wxString& name) {
    const wxFileName file(path, name);
    const wxString fullPath = file.GetFullPath();
    std::string native;
    FileStatus status;
    // FIFOs, sockets, devices and dangling links are listed too; only regular files are taken,
    // so that nothing blocks on opening a FIFO. An entry that vanished is skipped with them.
    if (!ToNativePath(fullPath, native) || !GetFileStatus(native.c_str(), status) || !status.isRegular) return;
    if (!wxIsReadable(fullPath) || !IsOlderThan(status, runStart)) return;
    ProcessFileEntry(options, logger, source, destination, name);
  });
}

void ListSubdirectories(const wxFileName& source, Logger& logger, const BatchOptions& options,
                        const wxFileName& destination, const wxDateTime& runStart, int depth, WalkPath& walkPath) {
  ForEachEntry(source, wxDIR_DIRS, logger, [&](const wxString&, const wxString& name) {
    wxFileName subdirectory = source;
    subdirectory.AppendDir(name);
    const wxString subPath = subdirectory.GetPath(wxPATH_GET_VOLUME);
    std::string native;
    FileStatus status;
    if (!ToNativePath(subPath, native) || !wxIsReadable(subPath) || !GetFileStatus(native.c_str(), status)) return;
    // A link back to a directory on the current path would repeat the tree without end.
    if (std::find(walkPath.begin(), walkPath.end(), status.identity) != walkPath.end()) return;
    if (!IsOlderThan(status, runStart)) return;
    wxFileName destinationSubdirectory = destination;
    destinationSubdirectory.AppendDir(name);
    walkPath.push_back(status.identity);
    VisitSubdirectory(options, logger, subdirectory, destinationSubdirectory, runStart, depth + 1, walkPath);
    walkPath.pop_back();
  });
}

void VisitSubdirectory(const BatchOptions& options, Logger& logger, const wxFileName& source,
                       const wxFileName& destination, const wxDateTime& runStart, int depth, WalkPath& walkPath) {
  ListFiles(source, options, logger, destination, runStart);
  if (!options.recursive) return;
  if (depth < kMaxDepth) {
    ListSubdirectories(source, logger, options, destination, runStart, depth, walkPath);
  } else {
    logger.Info(wxT("Directories deeper than ") + source.GetFullPath() + wxT(" are not processed!"));
  }
}
