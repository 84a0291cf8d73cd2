#include "app/CommandLine.h"

#include "app/Usage.h"
#include "log/ConsoleLine.h"
#include "platform/Platform.h"

#include <wx/filefn.h>

namespace {

void PrintError(const wxString& message) { WriteConsoleLine(stderr, "", message); }

int Fail(const wxString& message, bool withUsage) {
  PrintError(message);
  if (withUsage) PrintUsage();
  return 1;
}

// Returns 0 or the exit code of the first error.
int ApplyOption(const wxString& argument, BatchOptions& options) {
  if (argument.length() == 1) return Fail(wxT("Incomplete parameter."), true);
  const wxString value = argument.Mid(2);
  switch (static_cast<wxChar>(argument[1])) {
    case wxT('A'):
    case wxT('a'):
      if (value.CmpNoCase(wxT("DES")) == 0) {
        options.algorithm = 1;
      } else if (value.CmpNoCase(wxT("RU")) == 0) {
        options.algorithm = 2;
      } else {
        return Fail(wxT("Unknown algorithm: ") + value, false);
      }
      return 0;
    case wxT('R'):
    case wxT('r'):
      options.recursive = true;
      return 0;
    case wxT('O'):
    case wxT('o'):
      options.overwrite = true;
      return 0;
    case wxT('X'):
    case wxT('x'):
      SplitExtensionList(options.encryptExtensions, value);
      return 0;
    case wxT('C'):
    case wxT('c'):
      SplitExtensionList(options.copyExtensions, value);
      return 0;
    case wxT('H'):
    case wxT('h'):
      PrintUsage();
      return 1;
    default:
      return Fail(wxT("Unknown parameter: ") + argument, true);
  }
}

int CheckSingleFile(BatchOptions& options) {
  if (!options.source.FileExists())
    return Fail(wxT("Cannot find file: ") + options.source.GetLongPath(), false);
  if (!options.destination.IsOk()) {
    options.destination = options.source;
    options.destination.SetExt(wxT("des"));
  }
  if (options.destination.FileExists() && !options.overwrite)
    return Fail(wxT("File \"") + options.destination.GetFullPath() + wxT("\" already exists."), false);
  return 0;
}

int PrepareDestinationDirectory(BatchOptions& options) {
  if (!options.destination.IsOk()) {
    wxFileName absolute = options.source;
    if (NormalizePath(absolute)) {
      options.destination = wxFileName::DirName(absolute.GetPath(wxPATH_GET_VOLUME) + wxT("_encrypted"));
    } else {
      absolute.AppendDir(wxT("encrypted"));
      options.destination = absolute;
    }
  }
  const wxString path = options.destination.GetPath(wxPATH_GET_VOLUME);
  std::string native;
  const bool representable = ToNativePath(path, native);
  if (representable && wxFileName::Exists(path) && !IsWritableDirectory(native.c_str()))
    return Fail(wxT("No directory or not writable: ") + options.destination.GetFullPath(), false);
  if (!representable || !options.destination.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    return Fail(wxT("Cannot make directory: ") + options.destination.GetFullPath(), false);
  return 0;
}

}  // namespace

int ParseCommandLine(const std::vector<wxString>& arguments, BatchOptions& options) {
  for (const wxString& argument : arguments) {
    if (!argument.empty() && IsOptionPrefix(argument[0])) {
      if (const int code = ApplyOption(argument, options)) return code;
    } else if (!options.source.IsOk()) {
      options.source = MakeSourceFileName(argument);
    } else if (IsSingleFileSource(options.source)) {
      options.destination = wxFileName(argument, wxPATH_NATIVE);
    } else {
      options.destination = wxFileName::DirName(argument);
    }
  }
  if (!options.source.IsOk()) return Fail(wxT("No source path given."), true);
  if (options.encryptExtensions.empty()) options.encryptExtensions.push_back(wxT("lsp"));
  return IsSingleFileSource(options.source) ? CheckSingleFile(options) : PrepareDestinationDirectory(options);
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
