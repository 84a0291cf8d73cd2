#pragma once
// Opening a source relative to an open directory, shared by the POSIX platform files. Used only
// inside them.

#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

// OpenSourceFile for `name` relative to the directory `directory` (or AT_FDCWD). With
// `keepAccessTime` the file is opened with O_NOATIME where the system allows it. Without
// `followLinks` a link there is refused (FileError::kLink, or ELOOP for one swapped in after the
// first look), as the destination tree's entries are.
// The open itself, which looks at nothing: the file, or the error (FileError::kNotRegular for a
// socket).
Result<CInputFile> OpenForReadingAt(int directory, const char* name, bool keepAccessTime, bool followLinks);
Result<CInputFile> OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                                    bool keepAccessTime, bool followLinks = true);
