#pragma once

#include "log/Messages.h"

#include <wx/string.h>

// What a run did, counted from the lines it printed.
struct Tally {
  long encrypted = 0;
  long copied = 0;
  long unchanged = 0;
  long notReplaced = 0;
  long ignored = 0;
  long failed = 0;
  long verified = 0;
  long deleted = 0;
  void Count(Outcome outcome);
};

// Which counts a run's summary shows.
enum class SummaryKind {
  kRun,         // "Summary: 2 encrypted, 0 copied, 1 unchanged, 0 not replaced, 3 ignored, 0 failed."
  kRunDeleting, // the same with "N deleted, " before the failures (--delete)
  kVerify,      // "Summary: 5 verified, 0 failed."
};
wxString SummaryLine(const Tally& tally, SummaryKind kind = SummaryKind::kRun);
