/*
 * Checks the end of a run as the user and a calling script see it: outcomes are counted into a
 * tally, which gives both the summary line and the exit status.
 */
#include "log/ExitStatus.h"
#include "log/Messages.h"
#include "log/Tally.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every outcome has its own place in the line; only failures change the exit status.
TEST(SummaryLine, NamesEveryOutcomeApartAndOnlyFailuresFailTheRun) {
  struct Case {
    Tally tally;
    const char* line;
    int exitStatus;
  };
  // The row 1, 2, 3, 4, 5 gives neighbouring fields different numbers, so two swapped ones would
  // change the line. In the last row a single failure among 119 successful or skipped files is
  // enough for status 2.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, "Summary: 0 encrypted, 0 copied, 0 unchanged, 0 not replaced, 0 ignored, 0 failed.", 0},
      {{1, 2, 3, 4, 5, 0}, "Summary: 1 encrypted, 2 copied, 3 unchanged, 4 not replaced, 5 ignored, 0 failed.", 0},
      {{0, 0, 0, 0, 0, 6}, "Summary: 0 encrypted, 0 copied, 0 unchanged, 0 not replaced, 0 ignored, 6 failed.", 2},
      {{12, 0, 0, 7, 100, 1},
       "Summary: 12 encrypted, 0 copied, 0 unchanged, 7 not replaced, 100 ignored, 1 failed.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SummaryLine(c.tally).utf8_string(), c.line);
    EXPECT_EQ(RunExitStatus(c.tally), c.exitStatus);
  }
}

TEST(Tally, CountsEachOutcomeInItsOwnField) {
  struct Case {
    Outcome outcome;
    Tally expected;
  };
  const Case cases[] = {
      {Outcome::kEncrypted, {1, 0, 0, 0, 0, 0}}, {Outcome::kCopied, {0, 1, 0, 0, 0, 0}},
      {Outcome::kUnchanged, {0, 0, 1, 0, 0, 0}}, {Outcome::kNotReplaced, {0, 0, 0, 1, 0, 0}},
      {Outcome::kIgnored, {0, 0, 0, 0, 1, 0}},   {Outcome::kFailed, {0, 0, 0, 0, 0, 1}},
      {Outcome::kNone, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at zero without any setup; the kNone row depends on that, since its Count must leave
    // all six fields untouched.
    Tally tally;
    tally.Count(c.outcome);
    EXPECT_EQ(SummaryLine(tally), SummaryLine(c.expected));
  }
}

}  // namespace
