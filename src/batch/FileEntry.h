#pragma once

#include "batch/BatchOptions.h"
#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "log/Logger.h"
#include "platform/Platform.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <atomic>
#include <memory>
#include <vector>

// Set once the destination directory of a source directory exists, so that the files after the
// first one need not ask the file system again. Shared by the work for the files of one directory.
using DirectoryMade = std::shared_ptr<std::atomic<bool>>;

// Encrypts, copies or ignores one listed file by its extension and the overwrite and update
// policies, creating the destination directory on demand. `sourceStatus` is the walk's look at
// the source.
void ProcessFileEntry(const RunContext& run, Logger& logger, const wxFileName& sourceDirectory,
                      const wxFileName& destinationDirectory, const wxString& name, const FileStatus& sourceStatus,
                      const DirectoryMade& made);

// True when the name's extension equals an entry of the list, ignoring the case of A-Z.
bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions);

// True when the destination may be written; reports an existing destination, unless -U lets a
// changed source replace it without a word.
bool CheckOverwrite(const BatchOptions& options, const Destination& destination, Logger& logger);

// -U: true when the destination holds what this source gives: the source's modification time,
// and its size plus the encrypted file's header (or its size, for a copy or a source that is
// already encrypted).
bool IsUpToDate(const FileStatus& source, const std::string& nativeSource, const FileStatus& destination,
                bool encrypt);

// Encrypts the source into the destination, or copies it when it is already encrypted.
void EncryptOpenedFile(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination);
