#pragma once
// Setting a file's modification time through the file that was opened, not through its name,
// which may lead to another file a moment later.

#include "platform/FileStatus.h"

#include "platform/InputFile.h"
#include "platform/Result.h"

// Gives the open file the modification time `time`, leaving its access time. The file may be
// open for reading only: what the system asks is that the process own the file.
Status SetModifiedTime(const CInputFile& file, const FileTime& time);
