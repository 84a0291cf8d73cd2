#pragma once

#include "log/Logger.h"

#include <wx/filename.h>

// Copies the file byte for byte and reports the outcome as one line. The destination is
// replaced only by a complete copy of one version of the source, and only when
// `replaceExisting` allows it: without it a destination that appears meanwhile is left alone and
// reported as existing. A new destination gets the source's permission bits. True when
// "Copied file: " was reported.
bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger, bool replaceExisting = true);
