#include "app/CommandLine.h"

#include "app/PatternFile.h"
#include "app/Usage.h"
#include "batch/ShownPath.h"
#include "log/ArgumentMessages.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "log/Messages.h"
#include "log/SystemReason.h"
#include "platform/Arguments.h"
#include "platform/DirectoryTree.h"
#include "platform/NativePath.h"
#include "platform/PathKind.h"

#include <vector>

#include <cstddef>

namespace {

void PrintError(const wxString& message) { WriteConsoleLine(stderr, "", message); }

// The largest number of worker threads -J takes; more gains nothing on any machine.
constexpr long kMaxWorkers = 256;

// A mistake in the command line.
ParseResult Fail(const wxString& message, const wxString* usageProgramName) {
  PrintError(message);
  if (usageProgramName != nullptr) PrintUsage(*usageProgramName);
  return ParseResult{false, 1, true};
}

// A command line that reads well but names what is not there.
ParseResult FailCheck(const wxString& message) {
  PrintError(message);
  return ParseResult{false, 1, false};
}

ParseResult Continue() { return ParseResult{true, 0}; }

constexpr wxChar kInvalidExtension[] = wxT("Invalid extension: ");

ParseResult ApplyExtensions(std::vector<wxString>& list, const wxString& value) {
  wxString refused;
  if (!SplitExtensionList(list, value, refused)) return Fail(kInvalidExtension + refused, nullptr);
  return Continue();
}

// One option letter with what follows it; `argument` is the whole argument, for the message.
ParseResult ApplyLetter(wxChar letter, const wxString& value, const wxString& argument, BatchOptions& options,
                        const wxString& programName) {
  switch (letter) {
    case wxT('A'):
    case wxT('a'):
      if (value.CmpNoCase(wxT("DES")) == 0) {
        options.algorithm = 1;
      } else if (value.CmpNoCase(wxT("RU")) == 0) {
        options.algorithm = 2;
      } else {
        return Fail(ArgumentMessages::kUnknownAlgorithm + value, nullptr);
      }
      return Continue();
    case wxT('R'):
    case wxT('r'):
      options.recursive = true;
      return Continue();
    case wxT('O'):
    case wxT('o'):
      options.overwrite = true;
      return Continue();
    case wxT('U'):
    case wxT('u'):
      options.update = true;
      return Continue();
    case wxT('N'):
    case wxT('n'):
      options.dryRun = true;
      return Continue();
    case wxT('Q'):
    case wxT('q'):
      options.quiet = true;
      return Continue();
    case wxT('D'):
    case wxT('d'):
      options.reproducible = true;
      return Continue();
    case wxT('J'):
    case wxT('j'): {
      long workers = 0;
      if (!value.ToLong(&workers) || workers < 1 || workers > kMaxWorkers || value.find_first_not_of(wxT("0123456789")) != wxString::npos)
        return Fail(ArgumentMessages::kInvalidWorkers + value, nullptr);
      options.workers = static_cast<int>(workers);
      return Continue();
    }
    case wxT('X'):
    case wxT('x'):
      return ApplyExtensions(options.encryptExtensions, value);
    case wxT('C'):
    case wxT('c'):
      return ApplyExtensions(options.copyExtensions, value);
    case wxT('H'):
    case wxT('h'):
      PrintUsage(programName);
      return ParseResult{false, 1};
    default:
      return Fail(ArgumentMessages::kUnknownParameter + argument, &programName);
  }
}

bool IsOneOf(wxChar c, const wxChar* letters) { return c != 0 && wxStrchr(letters, c) != nullptr; }

bool IsFlagLetter(wxChar c) { return IsOneOf(c, wxT("RrOoUuNnHhQqDd")); }

bool TakesValue(wxChar c) { return IsOneOf(c, wxT("XxCcAaJj")); }

// Letters whose older reading ignored the rest of the argument ("-Recurse").
bool IgnoresRest(wxChar c) { return IsOneOf(c, wxT("RrOoHh")); }

bool IsAsciiLetter(wxChar c) { return (c >= wxT('a') && c <= wxT('z')) || (c >= wxT('A') && c <= wxT('Z')); }

// One letter of an argument of short options, with the value it takes (empty for a flag).
struct ShortOption {
  wxChar letter;
  wxString value;
};

// Reads an argument of short options whole, as getopt reads a bundle: flag letters in either
// case ("-Rn"), a letter that takes a value takes the rest of the argument ("-rCtxt", "-Uxyz" is
// "-U -Xyz"), and an option prefix after a flag starts another group, as cmd users stack
// switches ("/R/N", "-R-N"). False when some character is none of these: no letter the user
// typed may be dropped.
bool ReadShortOptions(const wxString& argument, std::vector<ShortOption>& read) {
  std::size_t i = 1;
  while (i < argument.length()) {
    const wxChar c = argument[i];
    if (TakesValue(c)) {
      read.push_back(ShortOption{c, argument.Mid(i + 1)});
      return true;
    }
    if (IsFlagLetter(c)) {
      read.push_back(ShortOption{c, wxString()});
    } else if (!(IsOptionPrefix(c) && !read.empty() && i + 1 < argument.length() && !IsOptionPrefix(argument[i + 1]))) {
      return false;
    }
    ++i;
  }
  return !read.empty();
}

// "-Recurse", "-Rover", "-Help": R, O or H followed by a word, letters only, that cannot be read
// as options since it holds a letter that no option has. Such a rest was always ignored.
bool IsWordAfterLetter(const wxString& argument) {
  if (argument.length() < 3 || !IgnoresRest(argument[1])) return false;
  bool noOption = false;
  for (std::size_t i = 2; i < argument.length(); ++i) {
    const wxChar c = argument[i];
    if (!IsAsciiLetter(c)) return false;
    if (!IsFlagLetter(c) && !TakesValue(c)) noOption = true;
  }
  return noOption;
}

ParseResult ApplyShortOptions(const std::vector<ShortOption>& read, const wxString& argument, BatchOptions& options,
                              const wxString& programName) {
  for (const ShortOption& option : read) {
    const ParseResult result = ApplyLetter(option.letter, option.value, argument, options, programName);
    if (!result.startRun) return result;
  }
  return Continue();
}

ParseResult AddPattern(FilterKind kind, const wxString& pattern, BatchOptions& options) {
  if (!options.filter.Add(kind, pattern)) return Fail(ArgumentMessages::kInvalidPattern + pattern, nullptr);
  return Continue();
}

ParseResult ApplyExclude(const wxString& pattern, BatchOptions& options) {
  return AddPattern(FilterKind::kExclude, pattern, options);
}

ParseResult ApplyInclude(const wxString& pattern, BatchOptions& options) {
  return AddPattern(FilterKind::kInclude, pattern, options);
}

// The file's patterns take the option's place among the others, as rsync reads them.
ParseResult ApplyExcludeFrom(const wxString& path, BatchOptions& options) {
  const Result<std::vector<wxString>> patterns = ReadPatternFile(path);
  if (!patterns) {
    const Failure& why = patterns.Why();
    PrintError(ArgumentMessages::kCannotReadPatternFile + path);
    PrintError(kProgramPrefix + why.path + wxT(": ") + (why.text.empty() ? SystemReason(why.error) : why.text));
    return ParseResult{false, 1};
  }
  for (const wxString& pattern : *patterns) {
    const ParseResult result = ApplyExclude(pattern, options);
    if (!result.startRun) return result;
  }
  return Continue();
}

// A long option is the long name of a letter, a flag of its own, or (letter 0, no flag) an
// option whose value `apply` takes.
struct LongOption {
  const wxChar* name;
  wxChar letter;
  bool takesValue;
  bool BatchOptions::*flag = nullptr;
  ParseResult (*apply)(const wxString& value, BatchOptions& options) = nullptr;
};

const LongOption kLongOptions[] = {
    {wxT("recursive"), wxT('R'), false},
    {wxT("overwrite"), wxT('O'), false},
    {wxT("update"), wxT('U'), false},
    {wxT("dry-run"), wxT('N'), false},
    {wxT("quiet"), wxT('Q'), false},
    {wxT("reproducible"), wxT('D'), false},
    {wxT("jobs"), wxT('J'), true},
    {wxT("encrypt"), wxT('X'), true},
    {wxT("copy"), wxT('C'), true},
    {wxT("algorithm"), wxT('A'), true},
    {wxT("verify"), 0, false, &BatchOptions::verify},
    {wxT("delete"), 0, false, &BatchOptions::deleteStale},
    {wxT("key-check"), 0, false, &BatchOptions::keyCheck},
    {wxT("exclude"), 0, true, nullptr, ApplyExclude},
    {wxT("include"), 0, true, nullptr, ApplyInclude},
    {wxT("exclude-from"), 0, true, nullptr, ApplyExcludeFrom},
};

// The arguments and the index of the next one to read, so that an option can take it as its
// value.
struct ArgumentCursor {
  const std::vector<wxString>& arguments;
  std::size_t next = 0;
};

// "--name", "--name=value" or "--name value". The next argument is the value whatever it looks
// like, as getopt takes it, so "--exclude -old.lsp" leaves out -old.lsp.
ParseResult ApplyLongOption(const wxString& argument, ArgumentCursor& cursor, BatchOptions& options,
                            const wxString& programName) {
  if (argument == wxT("--help")) {
    PrintHelp(programName);
    return ParseResult{false, 0};
  }
  if (argument == wxT("--version")) {
    PrintVersion();
    return ParseResult{false, 0};
  }
  const wxString body = argument.Mid(2);
  const bool hasValue = body.Find(wxT('=')) != wxNOT_FOUND;
  const wxString name = body.BeforeFirst(wxT('='));
  for (const LongOption& option : kLongOptions) {
    if (name != option.name) continue;
    if (!option.takesValue && hasValue) break;
    if (option.flag != nullptr) {
      options.*option.flag = true;
      return Continue();
    }
    wxString value = body.AfterFirst(wxT('='));
    if (option.takesValue && !hasValue) {
      if (cursor.next == cursor.arguments.size()) return Fail(ArgumentMessages::kOptionNeedsValue + argument, nullptr);
      value = cursor.arguments[cursor.next++];
      wxString shown;
      if (IsUnconvertedArgument(value, shown)) return Fail(ArgumentMessages::kArgumentNotUtf8 + shown, nullptr);
    }
    if (option.apply != nullptr) return option.apply(value, options);
    return ApplyLetter(option.letter, value, argument, options, programName);
  }
  return Fail(ArgumentMessages::kUnknownParameter + argument, &programName);
}

ParseResult ApplyOption(const wxString& argument, ArgumentCursor& cursor, BatchOptions& options,
                        const wxString& programName) {
  if (argument.length() == 1) return Fail(ArgumentMessages::kIncompleteParameter, &programName);
  if (IsHelpRequest(argument)) {
    PrintHelp(programName);
    return ParseResult{false, 0};
  }
  if (argument.StartsWith(wxT("--"))) return ApplyLongOption(argument, cursor, options, programName);
  std::vector<ShortOption> read;
  if (ReadShortOptions(argument, read)) return ApplyShortOptions(read, argument, options, programName);
  if (IsWordAfterLetter(argument)) return ApplyLetter(argument[1], wxString(), argument, options, programName);
  // Anything else that cannot be read whole ("-NZ") must not run with part of it.
  return Fail(ArgumentMessages::kUnknownParameter + argument, &programName);
}

ParseResult CheckSingleFile(BatchOptions& options) {
  if (KindOfPath(options.source.GetFullPath()) != PathKind::kFile)
    return FailCheck(ArgumentMessages::kCannotFindFile + options.source.GetFullPath());
  if (!options.destination.IsOk()) {
    options.destination = options.source;
    options.destination.SetExt(wxT("des"));
  }
  // With -U the run decides whether the existing destination is up to date; --verify reads it.
  const bool exists = KindOfPath(options.destination.GetFullPath()) == PathKind::kFile;
  if (exists && !options.overwrite && !options.update && !options.verify)
    return FailCheck(ArgumentMessages::kFileExistsStart + options.destination.GetFullPath() +
                     ArgumentMessages::kFileExistsEnd);
  return Continue();
}

ParseResult CheckDirectory(BatchOptions& options) {
  // A directory source that names no directory can only have been written with a trailing
  // separator; taking it would create an empty destination under a mistyped name.
  if (KindOfPath(options.source.GetPath(wxPATH_GET_VOLUME)) != PathKind::kDirectory)
    return FailCheck(ArgumentMessages::kCannotFindDirectory + options.source.GetFullPath());
  if (!options.destination.IsOk()) {
    wxFileName absolute = options.source;
    if (MakeAbsolutePath(absolute)) {
      options.destination = wxFileName::DirName(absolute.GetPath(wxPATH_GET_VOLUME) + wxT("_encrypted"));
    } else {
      absolute.AppendDir(wxT("encrypted"));
      options.destination = absolute;
    }
  }
  return Continue();
}

}  // namespace

namespace {

ParseResult ParseArguments(const std::vector<wxString>& arguments, BatchOptions& options,
                           const wxString& programName) {
  int plainArguments = 0;
  bool optionsEnded = false;
  const wxString* otherThanKeyCheck = nullptr;
  ArgumentCursor cursor{arguments};
  while (cursor.next < arguments.size()) {
    const wxString& argument = arguments[cursor.next++];
    // Taken any further, such an argument would name a file under another name.
    wxString shown;
    if (IsUnconvertedArgument(argument, shown)) return Fail(ArgumentMessages::kArgumentNotUtf8 + shown, nullptr);
    if (!optionsEnded && argument == wxT("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && !argument.empty() && IsOptionPrefix(argument[0])) {
      const ParseResult result = ApplyOption(argument, cursor, options, programName);
      if (!result.startRun) return result;
      if (otherThanKeyCheck == nullptr && argument != wxT("--key-check")) otherThanKeyCheck = &argument;
      continue;
    }
    // A third path is a mistake, usually a shell pattern that matched more than one file: taking
    // the last one as the destination would overwrite it.
    if (++plainArguments > 2) return Fail(ArgumentMessages::kTooManyArguments + argument, &programName);
    if (!IsValidPathArgument(argument)) return Fail(ArgumentMessages::kInvalidPath + argument, nullptr);
    // A destination is made under the name given; an existing one is used as it is.
    if (options.source.IsOk() && !MayMakeLastName(argument) && KindOfPath(argument) == PathKind::kNothing)
      return Fail(ArgumentMessages::kInvalidPath + argument, nullptr);
    if (!options.source.IsOk()) {
      options.source = MakeSourceFileName(argument);
    } else if (IsSingleFileSource(options.source)) {
      options.destination = wxFileName(argument, wxPATH_NATIVE);
    } else {
      options.destination = DirectoryFileName(argument);
    }
  }
  // The key check reads the settings alone: a path would suggest it looks at files.
  if (options.keyCheck) {
    if (plainArguments > 0) return Fail(ArgumentMessages::kKeyCheckTakesNoPath, nullptr);
    // An option that asks for something else would be quietly left undone.
    if (otherThanKeyCheck != nullptr) return Fail(ArgumentMessages::kKeyCheckTakesNoOption + *otherThanKeyCheck, nullptr);
    return Continue();
  }
  if (!options.source.IsOk()) return Fail(ArgumentMessages::kNoSource, &programName);
  if (options.verify && options.deleteStale) return Fail(ArgumentMessages::kVerifyWithDelete, nullptr);
  if (options.encryptExtensions.empty()) options.encryptExtensions.push_back(wxT("lsp"));
  if (!IsSingleFileSource(options.source)) return CheckDirectory(options);
  if (options.deleteStale) return Fail(ArgumentMessages::kDeleteNeedsDirectory, nullptr);
  return CheckSingleFile(options);
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<wxString>& arguments, BatchOptions& options,
                             const wxString& programName) {
  const ParseResult result = ParseArguments(arguments, options, programName);
  // As GNU tools do: the usage text may have scrolled away, or never have been printed.
  if (result.pointAtHelp)
    PrintError(ArgumentMessages::kTryHelpStart + programName + ArgumentMessages::kTryHelpEnd);
  return result;
}

bool SplitExtensionList(std::vector<wxString>& list, const wxString& value, wxString& refused) {
  std::vector<wxString> items;
  wxString item;
  bool valid = true;
  auto finish = [&]() {
    item.Trim(true).Trim(false);
    // Names are compared by what follows the last dot, so ".lsp" means what "lsp" means.
    wxString extension = item.StartsWith(wxT(".")) ? item.Mid(1) : item;
    // These can never follow a file name's last dot; most likely they separate a list the way
    // another tool does ("dcl,txt"), and taking them would quietly match nothing.
    if (valid && extension.find_first_of(wxT(",/\\*?: \t\r\n\v\f")) != wxString::npos) {
      valid = false;
      refused = item;
    }
    if (!extension.empty()) items.push_back(extension);
    item.clear();
  };
  for (wxUniChar c : value) {
    if (c == wxT(';')) {
      finish();
    } else {
      item += c;
    }
  }
  finish();
  if (!valid) return false;
  list.insert(list.end(), items.begin(), items.end());
  return true;
}

wxFileName MakeSourceFileName(const wxString& argument) {
  if (KindOfPath(argument) == PathKind::kDirectory) return DirectoryFileName(argument);
  return wxFileName(argument, wxPATH_NATIVE);
}
