#pragma once

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "log/Logger.h"
#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/OutputDirectory.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <memory>
#include <string>

// A source directory whose files are being listed and its destination directory, shared by the
// work for those files.
struct DirectoryPair {
  std::shared_ptr<const CDirectory> source;
  std::shared_ptr<COutputDirectory> destination;
  // Each shown path with a separator at its end, so that a name completes it.
  wxString sourcePath;
  wxString destinationPath;
};

// A file of the pair's source directory, as the walk listed it, and its output in the pair's
// destination directory: of the same name, but for a single file's destination.
struct ListedFile {
  wxString name;
  std::string nativeName;
  bool encrypt;       // false: copied
  // The walk's look at it, links followed; for a single file that could not be looked at, none
  // (not a regular file), and opening it looks again.
  FileStatus status;
  // False: the listing typed it a regular file and nobody looked at it yet; `status` says only
  // that. The worker that takes it looks at it (or opens it) and asks AdmitSource.
  bool looked = true;
  wxString destinationName;
  std::string destinationNativeName;
};

// Encrypts or copies the file by the overwrite and update policies, creating the destination
// directory on demand; with --verify checks its output instead.
void ProcessFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file);

// A file known by its shown path alone, as the one entry of a run: its source read through the
// working directory, its destination in the directory its path names, which must exist (a
// destination path without a native form gets no directory, and fails when it is written).
// False, with the line for it, when the source's path has no native form.
bool EntryOfPaths(const wxString& source, const wxString& destination, bool encrypt, Logger& logger,
                  DirectoryPair& directories, ListedFile& file);

// True when the destination may be written; reports an existing destination, unless -U lets a
// changed source replace it without a word, and refuses to replace what is not an earlier output
// of this tool: a device, FIFO or socket, a file this run wrote (or another source of it is
// writing), or a plain file inside the source tree that is on the encrypt list (`encrypt`). When
// true the destination is taken for this source (CRunOutputs::Take); WriteChecked gives it back
// if it is not written.
bool CheckOverwrite(const RunContext& run, const Destination& destination, bool encrypt, Logger& logger);
