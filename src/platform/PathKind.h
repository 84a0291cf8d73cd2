#pragma once
// What is at a path the user named, asked the way every later step asks the system: links
// followed, and on Windows the name taken literally, so that "con.lsp" is no device and "sub."
// is not "sub".

#include <wx/string.h>

enum class PathKind { kNothing, kFile, kDirectory, kOther };

// kOther for what is neither a regular file nor a directory, a link that leads nowhere
// included; kNothing also when the path cannot be looked at or has no native form.
PathKind KindOfPath(const wxString& path);
