#pragma once

#include "batch/RunContext.h"
#include "log/Logger.h"
#include "log/Tally.h"

// Carries out one accepted command line: the single file, or the walk of the source
// directory, then the summary and the closing line with the elapsed seconds. Returns what
// happened to the files, as the summary counts it.
Tally RunBatch(const RunContext& run, Logger& output);

// The number of worker threads a run uses for the option's value (0: one per processor).
int WorkerCount(int requested);
