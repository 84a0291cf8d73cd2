#pragma once

#include "batch/BatchOptions.h"
#include "log/Logger.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

// Encrypts, copies or ignores one listed file by its extension and the overwrite policy,
// creating the destination directory on demand.
void ProcessFileEntry(const BatchOptions& options, Logger& logger, const wxFileName& sourceDirectory,
                      const wxFileName& destinationDirectory, const wxString& name);

// True when the name's extension equals an entry of the list, ignoring the case of A-Z.
bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions);

// True when the destination may be written; reports an existing destination either way.
bool CheckOverwrite(const BatchOptions& options, const wxFileName& destination, Logger& logger);

// Encrypts the source into the destination, or copies it when it is already encrypted. Without
// `replaceExisting` a destination that appears after the check is left alone and reported as
// existing.
void EncryptOneFile(Logger& logger, const wxString& sourcePath, const wxString& destinationPath,
                    bool replaceExisting = true);
