#pragma once

#include "batch/RunContext.h"
#include "batch/StaleOutputs.h"
#include "log/Logger.h"

#include <wx/filename.h>

// --delete: once the run is done, walks the destination tree (with -R its subdirectories too,
// never through a link) and deletes each output whose source no longer exists: an encrypted file
// on the encrypt list, or a file on the copy list. Anything else stays without a word;
// directories stay. With -N it only says what it would delete.
void DeleteStaleOutputs(const RunContext& run, Logger& logger, const wxFileName& source, const wxFileName& destination,
                        const WalkedSources& sources);
