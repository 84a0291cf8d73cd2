#include "batch/CopyFile.h"

#include "coder/SourceChunks.h"
#include "platform/SourceFile.h"

CopyOutcome CopyContents(CInputFile& input, const FileStatus& opened, CAtomicFile& output, const SourceHead* head) {
  CChunkBuffer buffer(&opened);
  CSourceChunks source(input, &opened, head);
  for (;;) {
    std::size_t got = 0;
    if (const int error = source.ReadNext(buffer.Data(), buffer.Size(), got)) return CopyOutcome{error, false};
    if (got == 0) break;
    if (!output.Write(buffer.Data(), got)) return CopyOutcome{output.Error(), false};
  }
  if (!IsUnchanged(input, opened)) return CopyOutcome{0, true};
  return CopyOutcome{output.Commit() ? 0 : output.Error(), false};
}
