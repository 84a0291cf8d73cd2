#pragma once

#include "log/Tally.h"

// The exit status of a run without arguments, which prints the usage text.
constexpr int kExitNoArguments = -1;

// Exit status of a run that took place: 0 when nothing failed or was left out, else 2.
constexpr int kExitRunComplete = 0;
constexpr int kExitRunIncomplete = 2;
int RunExitStatus(const Tally& tally);
