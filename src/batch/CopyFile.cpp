/*
 * Streams the source through one buffer into the output, committing only once everything is
 * written and the source proves unchanged.
 */
#include "batch/CopyFile.h"

#include "coder/SourceChunks.h"
#include "platform/SourceFile.h"
#include "platform/SystemError.h"

Status CopyContents(CInputFile& input, const FileStatus& opened, CAtomicFile& output, const SourceHead* head) {
  CChunkBuffer buffer(&opened);
  CSourceChunks source(input, &opened, head);
  for (;;) {
    const Result<std::size_t> got = source.ReadNext(buffer.Data(), buffer.Size());
    if (!got) return got.Why();
    // Zero bytes mark the end; an empty source still gets committed.
    if (*got == 0) break;
    if (Status wrote = output.Write(buffer.Data(), *got); !wrote) return wrote;
  }
  // Must follow the last read, to cover every chunk, and precede the commit it can prevent.
  if (!IsUnchanged(input, opened)) return Fail(FileError::kChangedWhileRead);
  return output.Commit();
}
