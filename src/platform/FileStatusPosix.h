#pragma once
// What the POSIX platform files share: turning a stat record into the platform's own terms.
// Used only inside them.

#include "platform/FileStatus.h"

#include <sys/stat.h>

void FillStatus(const struct stat& info, FileStatus& status);
