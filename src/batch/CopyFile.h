#pragma once

#include "coder/SourceChunks.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"

#include "platform/InputFile.h"
#include "platform/Result.h"

// Copies `input`, opened as `opened`, into `output` and commits it; `head`, when given, holds
// the bytes before the file's position. A failure of reading or writing, or
// FileError::kChangedWhileRead when the source changed while it was read.
Status CopyContents(CInputFile& input, const FileStatus& opened, CAtomicFile& output,
                         const SourceHead* head = nullptr);
