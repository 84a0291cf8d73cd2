#pragma once
// Renaming within one directory without ever replacing what is at the new name, shared by the
// POSIX platform files. Used only inside them.
//
// Not every file system has a call for it: FAT, SMB and many FUSE mounts refuse
// renameat2(RENAME_NOREPLACE), and FAT has no hard links either. So each rename below takes the
// first step the file system allows: renameat2 with RENAME_NOREPLACE; for a name only this
// process uses, a hard link and the removal of the old name; and last a look that the new name
// is free followed by a plain rename. Only the last step can replace something: a file another
// process makes under the new name between the look and the rename.

// The system calls the steps are made of, each giving 0 or the errno value. Tests put their own
// in to reach the steps that the local file system never takes.
struct RenameCalls {
  int (*renameNoReplace)(int directory, const char* from, const char* to);
  int (*link)(int directory, const char* from, const char* to);
  int (*unlink)(int directory, const char* name);
  // Whether anything has the name, a link not followed: 0, ENOENT, or another error.
  int (*look)(int directory, const char* name);
  int (*rename)(int directory, const char* from, const char* to);
};
extern const RenameCalls kSystemRenameCalls;

// Whether renameat2(RENAME_NOREPLACE) failed because the system or the file system lacks it,
// not because of the names.
bool RenameFlagUnsupported(int error);
// Whether linkat failed because the file system has no hard links for it.
bool HardLinkUnsupported(int error);

// 0, EEXIST when `to` is taken, ENOSYS when the system cannot rename without replacing, or the
// error.
int RenameNoReplace(int directory, const char* from, const char* to, const RenameCalls& calls = kSystemRenameCalls);

// Renames any name: RENAME_NOREPLACE, else the look and the plain rename. No hard link: removing
// the old name after linking could remove a file another process put there in between.
// 0, EEXIST when `to` is taken, or the error.
int RenameWithoutReplacing(int directory, const char* from, const char* to,
                           const RenameCalls& calls = kSystemRenameCalls);

// Renames a name that only this process uses (its own temporary name), through every step.
// 0, EEXIST when `to` is taken, or the error.
int RenameOwnWithoutReplacing(int directory, const char* from, const char* to,
                              const RenameCalls& calls = kSystemRenameCalls);
