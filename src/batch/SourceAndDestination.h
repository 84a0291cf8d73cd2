#pragma once

#include "platform/Platform.h"

#include <wx/string.h>

#include <cstdio>
#include <memory>
#include <string>

// A source opened for reading, with what was opened. The file is closed with it.
struct SourceFile {
  wxString path;
  std::string native;
  FileStatus status;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
};

// Opens the source at `source.native` the way every source is opened (see OpenSourceFile);
// `looked` is the caller's look at it a moment ago, if any. False with errno set when it cannot
// be opened.
bool OpenSource(SourceFile& source, const FileStatus* looked);
// The same for a source known by its shown path alone.
bool OpenSource(const wxString& path, const FileStatus* looked, SourceFile& source);

// One look at a destination, links followed, taken once and used by every check before writing.
struct Destination {
  wxString path;
  std::string native;
  bool named = false;   // the path has a native form
  bool looked = false;  // something is there; `status` tells what
  bool absent = false;  // nothing is there (the look found no such file)
  FileStatus status;
  // A file, not a directory: writing it means replacing something.
  bool Exists() const { return looked && !status.isDirectory; }
  bool IsSourceItself(const FileStatus& source) const { return looked && IsSameFile(source, status); }
};

// `native` is the path's native form, which the caller has already made.
Destination LookAtDestination(const wxString& path, const std::string& native);
// The same for a destination known by its shown path alone.
Destination LookAtDestination(const wxString& path);
