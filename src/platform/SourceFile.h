#pragma once
// Opening a source for reading so that nothing can make the run block or read forever, and
// telling afterwards whether what was read is one version of the file.

#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

// Opens a source for reading and tells what was opened. Only a regular file is opened: a FIFO,
// device or socket, which could block forever or never end, fails with FileError::kNotRegular,
// a directory with EISDIR, even when the path was swapped for one after an earlier look. Other
// failures give the system's errno value. `opened` takes what was opened. `looked` is the
// caller's own look at the path a moment ago, if it took one; it saves a second look before
// opening.
Result<CInputFile> OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* looked);

// True when the open file still has the size, modification time and status change time it had
// when it was opened (on Windows size and modification time);
// false when it changed meanwhile (or cannot be looked at), and what was read from it is not one
// version of the file.
bool IsUnchanged(const CInputFile& file, const FileStatus& opened);
