#include "app/CommandLine.h"

#include "app/Usage.h"
#include "batch/ShownPath.h"
#include "log/ConsoleLine.h"
#include "log/Messages.h"
#include "platform/Arguments.h"
#include "platform/DirectoryTree.h"
#include "platform/NativePath.h"

#include <wx/filefn.h>

namespace {

void PrintError(const wxString& message) { WriteConsoleLine(stderr, "", message); }

// The largest number of worker threads -J takes; more gains nothing on any machine.
constexpr long kMaxWorkers = 256;

ParseResult Fail(const wxString& message, const wxString* usageProgramName) {
  PrintError(message);
  if (usageProgramName != nullptr) PrintUsage(*usageProgramName);
  return ParseResult{false, 1};
}

ParseResult Continue() { return ParseResult{true, 0}; }

ParseResult ApplyOption(const wxString& argument, BatchOptions& options, const wxString& programName) {
  const wxString* withUsage = &programName;
  if (argument.length() == 1) return Fail(ArgumentMessages::kIncompleteParameter, withUsage);
  if (argument == wxT("--help")) {
    PrintHelp(programName);
    return ParseResult{false, 0};
  }
  if (argument == wxT("--version")) {
    PrintVersion();
    return ParseResult{false, 0};
  }
  const wxString value = argument.Mid(2);
  switch (static_cast<wxChar>(argument[1])) {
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
      SplitExtensionList(options.encryptExtensions, value);
      return Continue();
    case wxT('C'):
    case wxT('c'):
      SplitExtensionList(options.copyExtensions, value);
      return Continue();
    case wxT('H'):
    case wxT('h'):
      PrintUsage(programName);
      return ParseResult{false, 1};
    default:
      return Fail(ArgumentMessages::kUnknownParameter + argument, withUsage);
  }
}

ParseResult CheckSingleFile(BatchOptions& options) {
  if (!options.source.FileExists())
    return Fail(ArgumentMessages::kCannotFindFile + options.source.GetLongPath(), nullptr);
  if (!options.destination.IsOk()) {
    options.destination = options.source;
    options.destination.SetExt(wxT("des"));
  }
  // With -U the run decides whether the existing destination is up to date.
  if (options.destination.FileExists() && !options.overwrite && !options.update)
    return Fail(ArgumentMessages::kFileExistsStart + options.destination.GetFullPath() + ArgumentMessages::kFileExistsEnd,
                nullptr);
  return Continue();
}

ParseResult CheckDirectory(BatchOptions& options) {
  // A directory source that names no directory can only have been written with a trailing
  // separator; taking it would create an empty destination under a mistyped name.
  if (!wxDirExists(options.source.GetPath(wxPATH_GET_VOLUME)))
    return Fail(ArgumentMessages::kCannotFindDirectory + options.source.GetFullPath(), nullptr);
  if (!options.destination.IsOk()) {
    wxFileName absolute = options.source;
    if (NormalizePath(absolute)) {
      options.destination = wxFileName::DirName(absolute.GetPath(wxPATH_GET_VOLUME) + wxT("_encrypted"));
    } else {
      absolute.AppendDir(wxT("encrypted"));
      options.destination = absolute;
    }
  }
  return Continue();
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<wxString>& arguments, BatchOptions& options,
                             const wxString& programName) {
  int plainArguments = 0;
  bool optionsEnded = false;
  for (const wxString& argument : arguments) {
    if (!optionsEnded && argument == wxT("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && !argument.empty() && IsOptionPrefix(argument[0])) {
      const ParseResult result = ApplyOption(argument, options, programName);
      if (!result.startRun) return result;
      continue;
    }
    // A third path is a mistake, usually a shell pattern that matched more than one file: taking
    // the last one as the destination would overwrite it.
    if (++plainArguments > 2) return Fail(ArgumentMessages::kTooManyArguments + argument, &programName);
    if (!IsValidPathArgument(argument)) return Fail(ArgumentMessages::kInvalidPath + argument, nullptr);
    if (!options.source.IsOk()) {
      options.source = MakeSourceFileName(argument);
    } else if (IsSingleFileSource(options.source)) {
      options.destination = wxFileName(argument, wxPATH_NATIVE);
    } else {
      options.destination = wxFileName::DirName(argument);
    }
  }
  if (!options.source.IsOk()) return Fail(ArgumentMessages::kNoSource, &programName);
  if (options.encryptExtensions.empty()) options.encryptExtensions.push_back(wxT("lsp"));
  return IsSingleFileSource(options.source) ? CheckSingleFile(options) : CheckDirectory(options);
}

int PrepareDestinationDirectory(const BatchOptions& options) {
  if (IsSingleFileSource(options.source)) return 0;
  const wxString path = options.destination.GetPath(wxPATH_GET_VOLUME);
  std::string native;
  const bool representable = ToNativePath(path, native);
  if (representable && wxFileName::Exists(path) && !IsWritableDirectory(native.c_str())) {
    PrintError(ArgumentMessages::kNotWritableDirectory + options.destination.GetFullPath());
    return 1;
  }
  if (options.dryRun && representable) return 0;
  // Another run may create it at the same moment, which is as good.
  if (!representable || CreateDirectoryTree(native.c_str()) != 0) {
    PrintError(ArgumentMessages::kCannotMakeDirectory + options.destination.GetFullPath());
    return 1;
  }
  return 0;
}

void SplitExtensionList(std::vector<wxString>& list, const wxString& value) {
  wxString item;
  auto finish = [&]() {
    item.Trim(true).Trim(false);
    if (!item.empty()) list.push_back(item);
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
}

wxFileName MakeSourceFileName(const wxString& argument) {
  if (wxDirExists(argument)) return wxFileName::DirName(argument);
  return wxFileName(argument, wxPATH_NATIVE);
}
