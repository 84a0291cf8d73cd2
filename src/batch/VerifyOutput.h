#pragma once

#include "batch/FileEntry.h"
#include "batch/RunContext.h"
#include "log/Logger.h"

// --verify: checks the output that a run with the same options would write for the file against
// its source, writing nothing. An encrypted output must have a valid header and decrypt to the
// source; a copy must equal it byte for byte. Both files are read once, side by side.
void VerifyFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file);
