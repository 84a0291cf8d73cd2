#pragma once
// The destination root of a directory run: made with every missing level, and checked for being
// writable before anything is written into it.

#include "platform/Result.h"

// Creates every missing directory of `path` (permissions limited by the umask). A level that
// exists as a directory, or a link to one, is fine, also when another process created it a moment
// ago. The error is an errno value; EEXIST when a level exists but is not a directory.
Status CreateDirectoryTree(const char* path);

// What CreateDirectoryTree would meet for `path`, making nothing (a dry run): success when `path`
// is a directory, or when the nearest level of it that exists is a directory this process may
// create entries in; otherwise the error the making would give (on POSIX EEXIST when `path` itself is
// no directory and ENOTDIR when a level above it is none, on Windows EEXIST for both; EACCES when
// the existing level cannot be written).
Status CheckDirectoryTree(const char* path);

// True when `path` is a directory this process may create files in.
bool IsWritableDirectory(const char* path);
