#pragma once

#include "batch/BatchOptions.h"
#include "log/Logger.h"
#include "platform/Platform.h"

#include <wx/datetime.h>
#include <wx/filename.h>

#include <vector>

// Directories nested deeper than this below the source are not listed.
constexpr int kMaxDepth = 100;

// The directories from the source root down to the one being listed, so that a link back to
// one of them is not walked again.
using WalkPath = std::vector<FileIdentity>;

// Hands every regular, readable file lying directly in `source` and modified before the run
// start to ProcessFileEntry.
void ListFiles(const wxFileName& source, const BatchOptions& options, Logger& logger, const wxFileName& destination,
               const wxDateTime& runStart);

// Visits every readable subdirectory of `source` modified before the run start, with the
// matching destination subdirectory. `walkPath` ends with `source` itself.
void ListSubdirectories(const wxFileName& source, Logger& logger, const BatchOptions& options,
                        const wxFileName& destination, const wxDateTime& runStart, int depth, WalkPath& walkPath);

void VisitSubdirectory(const BatchOptions& options, Logger& logger, const wxFileName& source,
                       const wxFileName& destination, const wxDateTime& runStart, int depth, WalkPath& walkPath);
