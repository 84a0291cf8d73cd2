#pragma once
// Every line a run prints about a file or directory, with what it counts as in the summary and
// in the exit status. The console lines are a contract with the scripts that read them: each
// text is written here once, and the logger and the tests take it from here.

#include <wx/string.h>

enum class Outcome {
  kNone,         // a line that comes with another line that counts (the overwrite notice, say)
  kEncrypted,
  kCopied,
  kUnchanged,    // -U found the destination up to date
  kNotReplaced,  // the destination exists and neither -O nor -U allows replacing it
  kIgnored,      // a file of a walked directory on neither extension list, or hidden
  kFailed,       // a failure, or an entry left out that was asked for; the exit status becomes 2
  kVerified,     // --verify: the output matches its source
  kDeleted,      // --delete: an output whose source is gone was removed
};

struct Message {
  const wxChar* text;  // followed directly by a path
  bool error;          // shown after "[!] "
  Outcome outcome;
  bool shown = true;   // false: counted, never printed
};

namespace Messages {

// A directory run's opening lines.
constexpr Message kSourceDirectory{wxT("Source directory: "), false, Outcome::kNone};
constexpr Message kDestinationDirectory{wxT("Destionation directory: "), false, Outcome::kNone};

// Per file.
constexpr Message kEncrypted{wxT("Encrypted file: "), false, Outcome::kEncrypted};
constexpr Message kCopied{wxT("Copied file: "), false, Outcome::kCopied};
// A dry run (-N) says what a real run would do.
constexpr Message kWouldEncrypt{wxT("Would encrypt file: "), false, Outcome::kEncrypted};
constexpr Message kWouldCopy{wxT("Would copy file: "), false, Outcome::kCopied};
// -U: the destination already holds what the source would give.
constexpr Message kUpToDate{wxT(""), false, Outcome::kUnchanged, false};
constexpr Message kAlreadyEncrypted{wxT("File already encrypted and will only be copied: "), false, Outcome::kNone};
constexpr Message kWillOverwrite{wxT("File already exists and wil be overwritten: "), true, Outcome::kNone};
constexpr Message kWillNotProcess{wxT("File already exists and will not be processed: "), true,
                                   Outcome::kNotReplaced};
constexpr Message kSameFile{wxT("Source and destination are the same file: "), true, Outcome::kFailed};
constexpr Message kCannotOpenForReading{wxT("Cannot open file for reading: "), true, Outcome::kFailed};
constexpr Message kCouldNotEncrypt{wxT("Could not encrypt file: "), true, Outcome::kFailed};
constexpr Message kCannotOpen{wxT("Cannot open file: "), true, Outcome::kFailed};
constexpr Message kCannotCopy{wxT("Cannot copy file: "), true, Outcome::kFailed};
// What an output never replaces, even with -O or -U.
constexpr Message kNotAnOutput{wxT("File is not an encrypted file and will not be replaced: "), true, Outcome::kFailed};
constexpr Message kNotRegularDestination{wxT("Destination is not a regular file and will not be replaced: "), true,
                                         Outcome::kFailed};
constexpr Message kWrittenThisRun{wxT("Destination was already written by this run and will not be replaced: "), true,
                                  Outcome::kFailed};
constexpr Message kInvalidHeader{wxT("File starts like an encrypted file but its header is not valid: "), true,
                                 Outcome::kFailed};

// --verify: what each output a run would write holds.
constexpr Message kVerified{wxT("Verified file: "), false, Outcome::kVerified};
constexpr Message kDoesNotMatch{wxT("File does not match its source: "), true, Outcome::kFailed};
constexpr Message kMissing{wxT("File is missing: "), true, Outcome::kFailed};

// --delete: outputs whose source no longer exists.
constexpr Message kDeleted{wxT("Deleted file: "), false, Outcome::kDeleted};
constexpr Message kWouldDelete{wxT("Would delete file: "), false, Outcome::kDeleted};
constexpr Message kCannotDelete{wxT("Cannot delete file: "), true, Outcome::kFailed};

// Temporary files that a run killed outright left in a destination directory, removed by the
// next run that writes there.
constexpr Message kRemovedLeftover{wxT("Removed temporary file of an interrupted run: "), false, Outcome::kNone};
constexpr Message kWouldRemoveLeftover{wxT("Would remove temporary file of an interrupted run: "), false,
                                       Outcome::kNone};

// The walk.
// Files that are none of the run's business are counted, never shown: a tree may hold thousands.
constexpr Message kIgnored{wxT(""), false, Outcome::kIgnored, false};
// Like cp's "omitting directory": what a run without -R leaves out is said, not counted.
constexpr Message kSubdirectoryNotEntered{wxT("Subdirectory not processed without -R: "), false, Outcome::kNone};
constexpr Message kCannotReadDirectory{wxT("Cannot read directory: "), true, Outcome::kFailed};
constexpr Message kNameNotUtf8{wxT("File name is not valid UTF-8: "), true, Outcome::kFailed};
constexpr Message kFileChanged{wxT("File changed after the run started and will not be processed: "), true,
                               Outcome::kFailed};
constexpr Message kDirectoryChanged{wxT("Directory changed after the run started and will not be processed: "), true,
                                    Outcome::kFailed};
constexpr Message kDestinationLink{wxT("Destination directory is a link and will not be followed: "), true,
                                   Outcome::kFailed};
constexpr Message kAlreadyWalked{wxT("Directory was already processed and will not be processed again: "), true,
                                 Outcome::kFailed};
constexpr Message kPathTooLong{wxT("Path too long for the system: "), true, Outcome::kFailed};
// Followed by kTooDeepEnd after the path.
constexpr Message kTooDeep{wxT("Directories deeper than "), true, Outcome::kFailed};
constexpr wxChar kTooDeepEnd[] = wxT(" are not processed!");

// The run's last lines: in a dry run kDryRunNote, then "Summary: N encrypted, N copied,
// N unchanged, N not replaced, N ignored, N failed.", an empty line, then the closing line with
// the elapsed whole seconds.
constexpr wxChar kDryRunNote[] = wxT("Dry run: nothing was written.");
constexpr wxChar kClosingStart[] = wxT("Encryption process ended in ");
// --verify encrypts nothing: "Verification ended in N seconds."
constexpr wxChar kVerificationClosingStart[] = wxT("Verification ended in ");
constexpr wxChar kClosingEnd[] = wxT(" seconds.");

// Named in place of a path when standard output could not be written:
// "lspencrypt: standard output: No space left on device".
constexpr wxChar kStandardOutputName[] = wxT("standard output");

// Reasons for failures that have no system error behind them.
constexpr wxChar kReasonNotRegular[] = wxT("not a regular file");
constexpr wxChar kReasonChangedAfterStart[] = wxT("modified after the run started");
constexpr wxChar kReasonChangedWhileRead[] = wxT("file changed while it was read");
constexpr wxChar kReasonNameNotUtf8[] = wxT("the name is not valid UTF-8");
constexpr wxChar kReasonSameFile[] = wxT("source and destination are the same file");
constexpr wxChar kReasonWrittenThisRun[] = wxT("another source of this run was written to the same file");
constexpr wxChar kReasonNotAnOutput[] = wxT("it is no encrypted file (signature and valid header), so it may be a source");
constexpr wxChar kReasonInvalidHeader[] = wxT("the bytes after the signature are no header the loader reads");
constexpr wxChar kReasonAlreadyWalked[] = wxT("the same directory was reached through another path");

}  // namespace Messages
