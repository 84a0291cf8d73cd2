#pragma once

#include "batch/OutputRules.h"
#include "coder/SourceChunks.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"

#include <wx/filename.h>

#include <cstdio>

// How copying the contents ended: 0 when the whole source is in place, else the errno of the
// failure; or the source changed while it was read.
struct CopyOutcome {
  int error = 0;
  bool sourceChanged = false;
};

// Copies `input`, opened as `opened`, into `output` and commits it; `head`, when given, holds
// the bytes before the file's position.
CopyOutcome CopyContents(std::FILE* input, const FileStatus& opened, CAtomicFile& output,
                         const SourceHead* head = nullptr);

// Copies the file byte for byte and reports the outcome as one line. The destination is
// replaced only by a complete copy of one version of the source, and only when the rules allow
// it: otherwise a destination that appears meanwhile is left alone and reported as existing. A
// new destination gets the source's permission bits. In a dry run only what can be checked
// before writing is checked. True when "Copied file: " (or "Would copy file: ") was reported.
bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger,
                 const OutputRules& rules = OutputRules());
