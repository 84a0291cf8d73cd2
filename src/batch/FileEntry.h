#pragma once

#include "batch/BatchOptions.h"
#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// A source directory whose files are being listed and its destination directory, shared by the
// work for those files.
struct DirectoryPair {
  DirectoryPair(const wxFileName& source, const wxFileName& destination);
  // Each path with a separator at its end, so that a name completes it; the native forms too.
  wxString sourcePath;
  wxString destinationPath;
  std::string sourceNative;
  std::string destinationNative;
  bool destinationNamed;  // the destination's path has a native form
  // Made when the first file is written; every output is made relative to it.
  COutputDirectory output;
};

// The directory's path with a separator at its end.
wxString PathWithSeparator(const wxFileName& directory);

// A file of the pair's source directory, as the walk listed it.
struct ListedFile {
  wxString name;
  std::string nativeName;
  bool encrypt;       // false: copied
  FileStatus status;  // the walk's look at it
};

// Encrypts or copies the file by the overwrite and update policies, creating the destination
// directory on demand.
void ProcessFileEntry(const RunContext& run, Logger& logger, DirectoryPair& directories, const ListedFile& file);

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
// `outputDirectory`, when given, is the destination's directory, already made.
void EncryptOpenedFile(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                       COutputDirectory* outputDirectory = nullptr);
