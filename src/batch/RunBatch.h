#pragma once

#include "batch/BatchOptions.h"
#include "log/Logger.h"

// Carries out one accepted command line: the single file, or the walk of the source
// directory, then the summary and the closing line with the elapsed seconds. What happened to
// each file is in the logger's counts.
void RunBatch(const BatchOptions& options, Logger& logger);
