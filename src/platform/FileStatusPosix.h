#pragma once
// What the POSIX platform files share: turning a stat record and a listed entry's type into the
// platform's own terms, and opening a source relative to a directory. Used only inside them.

#include "platform/Platform.h"

#include <cstdio>
#include <sys/stat.h>

void FillStatus(const struct stat& info, FileStatus& status);
EntryType EntryTypeOf(unsigned char direntType);
// OpenSourceFile for `name` relative to the directory `directory` (or AT_FDCWD). With
// `keepAccessTime` the file is opened with O_NOATIME where the system allows it.
std::FILE* OpenSourceFileAt(int directory, const char* name, FileStatus& opened, const FileStatus* looked,
                            bool keepAccessTime);
