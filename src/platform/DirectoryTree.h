#pragma once
// The destination root of a directory run: made with every missing level, and checked for being
// writable before anything is written into it.

// Creates every missing directory of `path` (permissions limited by the umask). A level that
// exists as a directory, or a link to one, is fine, also when another process created it a moment
// ago. 0, or the error (an errno value); EEXIST when a level exists but is not a directory.
int CreateDirectoryTree(const char* path);

// True when `path` is a directory this process may create files in.
bool IsWritableDirectory(const char* path);
