/*
 * Keeps one counter for each outcome that counts and formats the counters as the run's summary
 * line. Count adds one event at a time; SummaryLine only reads, so it belongs after the last
 * event.
 */
#include "log/Tally.h"

void Tally::Count(Outcome outcome) {
  switch (outcome) {
    case Outcome::kEncrypted:
      ++encrypted;
      break;
    case Outcome::kCopied:
      ++copied;
      break;
    case Outcome::kUnchanged:
      ++unchanged;
      break;
    case Outcome::kNotReplaced:
      ++notReplaced;
      break;
    case Outcome::kIgnored:
      ++ignored;
      break;
    case Outcome::kFailed:
      ++failed;
      break;
    case Outcome::kVerified:
      ++verified;
      break;
    case Outcome::kDeleted:
      ++deleted;
      break;
    // A notice such as kWillOverwrite lands here, so a file that is announced and then encrypted
    // adds one to the summary, not two.
    case Outcome::kNone:
      break;
  }
}

wxString SummaryLine(const Tally& tally, SummaryKind kind) {
  if (kind == SummaryKind::kVerify)
    return wxString::Format(wxT("Summary: %ld verified, %ld failed."), tally.verified, tally.failed);
  // Empty unless the run deletes, which joins the two halves directly: "3 ignored, " then "0
  // failed."
  const wxString deleted =
      kind == SummaryKind::kRunDeleting ? wxString::Format(wxT("%ld deleted, "), tally.deleted) : wxString();
  return wxString::Format(wxT("Summary: %ld encrypted, %ld copied, %ld unchanged, %ld not replaced, %ld ignored, "),
                          tally.encrypted, tally.copied, tally.unchanged, tally.notReplaced, tally.ignored) +
         deleted + wxString::Format(wxT("%ld failed."), tally.failed);
}
