#pragma once

#include "batch/BatchOptions.h"
#include "log/Logger.h"

// Carries out one accepted command line: the single file, or the walk of the source
// directory, then the closing line with the elapsed seconds. In a directory run the options'
// source and destination are left normalised.
void RunBatch(BatchOptions& options, Logger& logger);
