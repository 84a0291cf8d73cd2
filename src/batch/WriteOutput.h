#pragma once

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "log/Logger.h"

// Writes one opened source into one looked-at destination and reports the outcome: encrypts it
// when `encrypt` is set (or copies it when it already is an encrypted file), copies it otherwise.
// A dry run makes every check a real run makes before it writes, and says what it would do.
void WriteOutput(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                 bool encrypt);

// The write itself, once every check before it has passed: copies (`copy`) or encrypts.
void WriteChecked(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                  bool copy);
