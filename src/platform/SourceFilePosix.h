#pragma once
// Opening a source relative to an open directory, shared by the POSIX platform files. Used only
// inside them.

#include "platform/FileStatus.h"

#include <cstdio>

// OpenSourceFile for `name` relative to the directory `directory` (or AT_FDCWD). With
// `keepAccessTime` the file is opened with O_NOATIME where the system allows it.
std::FILE* OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                            bool keepAccessTime, int& error);
