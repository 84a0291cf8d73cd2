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

// Argument and validation errors, written to standard error before a run starts.
namespace ArgumentMessages {

constexpr wxChar kIncompleteParameter[] = wxT("Incomplete parameter.");
// After every mistake in the command line: "Try 'lspencrypt --help' for more information."
constexpr wxChar kTryHelpStart[] = wxT("Try '");
constexpr wxChar kTryHelpEnd[] = wxT(" --help' for more information.");
// Followed by the option as written, "--jobs".
constexpr wxChar kOptionNeedsValue[] = wxT("Option needs a value: ");
constexpr wxChar kInvalidPattern[] = wxT("Invalid pattern: ");
// Followed by the path as given; the system's reason follows on a line of its own.
constexpr wxChar kCannotReadPatternFile[] = wxT("Cannot read --exclude-from file: ");
constexpr wxChar kReasonPatternFileTooLong[] = wxT("the file is longer than 1 MiB");
constexpr wxChar kReasonPatternFileNotUtf8[] = wxT("the file is not valid UTF-8 text");
constexpr wxChar kUnknownAlgorithm[] = wxT("Unknown algorithm: ");
constexpr wxChar kUnknownParameter[] = wxT("Unknown parameter: ");
constexpr wxChar kTooManyArguments[] = wxT("Too many arguments: ");
constexpr wxChar kNoSource[] = wxT("No source path given.");
constexpr wxChar kCannotFindFile[] = wxT("Cannot find file: ");
constexpr wxChar kCannotFindDirectory[] = wxT("Cannot find directory: ");
// "File \"<path>\" already exists."
constexpr wxChar kFileExistsStart[] = wxT("File \"");
constexpr wxChar kFileExistsEnd[] = wxT("\" already exists.");
constexpr wxChar kNotWritableDirectory[] = wxT("No directory or not writable: ");
constexpr wxChar kCannotMakeDirectory[] = wxT("Cannot make directory: ");
constexpr wxChar kInvalidWorkers[] = wxT("Invalid number of workers: ");
constexpr wxChar kInvalidPath[] = wxT("Invalid path: ");
constexpr wxChar kKeyCheckTakesNoPath[] = wxT("--key-check reads the settings only and takes no path.");
constexpr wxChar kKeyCheckTakesNoOption[] = wxT("--key-check reads the settings only and takes no other option: ");
// Followed by the argument, each byte that does not decode shown as \xhh.
constexpr wxChar kArgumentNotUtf8[] = wxT("Argument is not valid UTF-8: ");
constexpr wxChar kVerifyWithDelete[] = wxT("--verify changes nothing and cannot be used with --delete.");
constexpr wxChar kDeleteNeedsDirectory[] = wxT("--delete needs a source directory.");

}  // namespace ArgumentMessages

// The system's reason for an errno value, as text for a reason line; 0 reads as an I/O error.
wxString SystemReason(int error);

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

// Exit status of a run that took place: 0 when nothing failed or was left out, else 2.
constexpr int kExitRunComplete = 0;
constexpr int kExitRunIncomplete = 2;
int RunExitStatus(const Tally& tally);
