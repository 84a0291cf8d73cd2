#pragma once

#include "coder/SourceChunks.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"

#include "platform/InputFile.h"

// How copying the contents ended: 0 when the whole source is in place, else the errno of the
// failure; or the source changed while it was read.
struct CopyOutcome {
  int error = 0;
  bool sourceChanged = false;
};

// Copies `input`, opened as `opened`, into `output` and commits it; `head`, when given, holds
// the bytes before the file's position.
CopyOutcome CopyContents(CInputFile& input, const FileStatus& opened, CAtomicFile& output,
                         const SourceHead* head = nullptr);
