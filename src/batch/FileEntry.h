#pragma once

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "log/Logger.h"
#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/OutputDirectory.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A source directory whose files are being listed and its destination directory, shared by the
// work for those files.
struct DirectoryPair {
  std::shared_ptr<const CDirectory> source;
  std::shared_ptr<COutputDirectory> destination;
  // Each shown path with a separator at its end, so that a name completes it.
  wxString sourcePath;
  wxString destinationPath;
};

// A file of the pair's source directory, as the walk listed it.
struct ListedFile {
  wxString name;
  std::string nativeName;
  bool encrypt;       // false: copied
  FileStatus status;  // the walk's look at it
};

// Encrypts or copies the file by the overwrite and update policies, creating the destination
// directory on demand.
void ProcessFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file);

// True when the name's extension equals an entry of the list, ignoring the case of A-Z.
bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions);

// True when the destination may be written; reports an existing destination, unless -U lets a
// changed source replace it without a word, and refuses to replace what is not an earlier output
// of this tool: a device, FIFO or socket, a file this run wrote (or another source of it is
// writing), or a plain file inside the source tree that is on the encrypt list (`encrypt`). When
// true the destination is taken for this source (CRunOutputs::Take); WriteChecked gives it back
// if it is not written.
bool CheckOverwrite(const RunContext& run, const Destination& destination, bool encrypt, Logger& logger);
