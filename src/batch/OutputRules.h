#pragma once

#include "batch/BatchOptions.h"

// How the outputs of a run are written.
struct OutputRules {
  // An existing destination may be replaced (-O, or -U for a changed source); without it one
  // that appears meanwhile, written by another run, is left alone.
  bool replaceExisting = true;
  bool dryRun = false;
  // Outputs take their source's modification time, so that a later -U run can tell they are
  // up to date.
  bool keepSourceTime = false;
};

inline OutputRules RulesFor(const BatchOptions& options) {
  OutputRules rules;
  rules.replaceExisting = options.overwrite || options.update;
  rules.dryRun = options.dryRun;
  rules.keepSourceTime = options.update;
  return rules;
}
