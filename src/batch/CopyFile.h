#pragma once

#include "log/Logger.h"

#include <wx/filename.h>

// Copies the file byte for byte and reports the outcome as one line. The destination is
// replaced only by a complete copy. True when "Copied file: " was reported.
bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger);
