#pragma once

#include "batch/BatchOptions.h"
#include "coder/LoaderSettings.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"

#include <memory>

// Everything one run shares, built once in Run and handed down; nothing of it lives in globals.
// It is only read, from every worker at once, except the draw source, which takes its own lock.
struct RunContext {
  const BatchOptions& options;
  const LoaderSettings& settings;
  // The substitution tables' lookup tables, built once per run.
  std::shared_ptr<const CGostCycle> cycle;
  // Per-file keys for every file of the run; no two files ever get the same one.
  CDrawSource& draws;
};
