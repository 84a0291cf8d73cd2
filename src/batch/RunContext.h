#pragma once

#include "batch/BatchOptions.h"
#include "batch/DiskInterface.h"
#include "batch/RunOutputs.h"
#include "batch/VerifyTally.h"
#include "coder/LoaderSettings.h"
#include "coder/ReproducibleKey.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"
#include "platform/FileStatus.h"

#include <memory>

class CBodyThreads;
struct SourceIdentities;

// Everything one run shares, built once in Run and handed down; nothing of it lives in globals.
// It is only read, from every worker at once, except the draw source and the outputs, which take
// their own locks.
struct RunContext {
  // What every run has; the rest is set by name where it is known.
  RunContext(const BatchOptions& runOptions, const LoaderSettings& runSettings, CDrawSource& runDraws)
      : options(runOptions),
        settings(runSettings),
        cycle(std::make_shared<const CGostCycle>(runSettings.tables)),
        draws(runDraws) {}

  const BatchOptions& options;
  const LoaderSettings& settings;
  // The substitution tables' lookup tables, built once per run.
  std::shared_ptr<const CGostCycle> cycle;
  // Per-file keys for every file of the run; no two files ever get the same one.
  CDrawSource& draws;
  // What the decisions ask of the file system: the real one, or a fake in unit tests.
  const DiskInterface* disk = &SystemDisk();
  // What the run has written so far; set by the run driver.
  CRunOutputs* outputs = nullptr;
  // The destination tree lies inside the source tree: an existing file there that is no output
  // may be a source.
  bool destinationInsideSource = false;
  // -D: the key that per-file keys are derived from; null when they are drawn.
  const DerivationKey* derivation = nullptr;
  // --verify: what the compared bodies showed; null when nobody asks.
  VerifyTally* verified = nullptr;
  // Helper threads for the pieces of large files, shared by every worker; null: none.
  CBodyThreads* bodyThreads = nullptr;
  // --delete in a directory run: where the sources taken are recorded; null otherwise.
  SourceIdentities* sourceFiles = nullptr;
  // When the run started, at the file system's precision; set by the run driver. What another run
  // at work writes is later, what a killed run left is older.
  FileTime started{};
};
