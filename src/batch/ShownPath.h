#pragma once
// The source and destination as the user named them, in the form the lines of a run show.

#include <wx/filename.h>
#include <wx/string.h>

// A source with a name or an extension is a single file; otherwise it is a directory.
inline bool IsSingleFileSource(const wxFileName& source) {
  return !source.GetName().empty() || !source.GetExt().empty();
}

// The directory's path with a separator at its end, so that a name completes it. Native paths
// have their own (see NativeWithSeparator).
inline wxString PathWithSeparator(const wxFileName& directory) {
  wxString path = directory.GetPath(wxPATH_GET_VOLUME);
  if (!path.EndsWith(wxFileName::GetPathSeparator())) path += wxFileName::GetPathSeparator();
  return path;
}

// A shown path without the separator at its end, as lines name a directory.
inline wxString PathWithoutSeparator(const wxString& path) {
  wxString shown = path;
  if (shown.length() > 1 && shown.EndsWith(wxFileName::GetPathSeparator())) shown.RemoveLast();
  return shown;
}
