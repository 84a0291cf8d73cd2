#pragma once
// Opening a source relative to an open directory, shared by the POSIX platform files. Used only
// inside them.

#include "platform/FileStatus.h"
#include "platform/InputFile.h"

// OpenSourceFile for `name` relative to the directory `directory` (or AT_FDCWD). With
// `keepAccessTime` the file is opened with O_NOATIME where the system allows it. Without
// `followLinks` a link there is refused (FileError::kLink, or ELOOP for one swapped in after the
// first look), as the destination tree's entries are.
// The open itself, which looks at nothing: a descriptor, or -1 with `error` set
// (FileError::kNotRegular for a socket).
int OpenForReadingAt(int directory, const char* name, bool keepAccessTime, bool followLinks, int& error);
CInputFile OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                            bool keepAccessTime, int& error, bool followLinks = true);
