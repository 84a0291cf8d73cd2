#pragma once

#include "batch/BatchOptions.h"
#include "batch/SourceAndDestination.h"
#include "platform/AtomicFile.h"
#include "log/Logger.h"

#include <wx/filename.h>

// Copies the file byte for byte and reports the outcome as one line. The destination is
// replaced only by a complete copy of one version of the source, and only when the rules allow
// it: otherwise a destination that appears meanwhile is left alone and reported as existing. A
// new destination gets the source's permission bits. In a dry run only what can be checked
// before writing is checked. True when "Copied file: " (or "Would copy file: ") was reported.
bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger,
                 const OutputRules& rules = OutputRules());

// The same for a source the caller has opened and a destination it has looked at;
// `outputDirectory`, when given, is the destination's directory, already made.
bool CopyOpenedFile(SourceFile& source, const Destination& destination, Logger& logger, const OutputRules& rules,
                    COutputDirectory* outputDirectory = nullptr);
