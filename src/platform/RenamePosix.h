#pragma once
// Renaming within one directory without ever replacing what is at the new name, shared by the
// POSIX platform files. Used only inside them.

// 0, EEXIST when `to` is taken, ENOSYS when the system cannot rename without replacing (no
// renameat2, or a file system without the flag), or the error.
int RenameNoReplace(int directory, const char* from, const char* to);

// The same, with a hard link and the removal of `from` where the system cannot: a link never
// replaces either. 0, EEXIST when `to` is taken, or the error.
int RenameWithoutReplacing(int directory, const char* from, const char* to);
