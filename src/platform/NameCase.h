#pragma once
// Whether a destination directory tells apart names that differ only in case. Where it does not
// (FAT, SMB, Windows), two sources such as "a.lsp" and "A.lsp" map to one destination file.

#include "platform/OutputDirectory.h"

// True when names in `directory` that differ only in case lead to one entry, and wherever that
// cannot be told: the run then keeps such sources from replacing each other's outputs, which
// costs at most a refusal on a file system that would have kept both.
//
// On POSIX the directory is made, and a hidden file is created under a temporary name (see
// InterruptPosix.h), looked up with the case of its letters swapped, and removed. With `pretend`
// (a dry run) nothing is made or created: an entry already there (or, while the directory is
// missing, in the nearest level above it that exists) is looked up with the case of its letters
// swapped instead; a directory without such an entry tells nothing. Windows looks names up
// without regard to case.
bool NamesFoldCase(COutputDirectory& directory, bool pretend);
