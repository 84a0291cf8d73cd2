#pragma once

#include "batch/BatchOptions.h"

// For a directory run, creates the destination directory (with its missing parents; a dry run
// only checks it). Returns 0, or 1 after printing why it cannot be used.
int PrepareDestinationDirectory(const BatchOptions& options);
