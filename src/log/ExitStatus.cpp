/*
 * Derives the exit status from the failure count alone: 3 not replaced and 0 failed still gives 0.
 */
#include "log/ExitStatus.h"

#include "log/Tally.h"

int RunExitStatus(const Tally& tally) { return tally.failed > 0 ? kExitRunIncomplete : kExitRunComplete; }
