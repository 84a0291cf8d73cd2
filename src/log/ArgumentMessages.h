#pragma once

#include <wx/string.h>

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
