#pragma once
// Looking at what is at a path, shared by the Windows files of this folder only. Every look goes
// through the "\\?\" form of the path (see ToWin32Path); a link below a root the user named is
// told apart here, since Windows has no calls relative to an open directory that would refuse it.

#include "platform/FileStatus.h"

#include <windows.h>

#include <string>

// Every open shares everything: no look may keep another program from its own work.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// True when the wide `path` leads to a directory, links followed.
bool IsDirectoryPath(const std::wstring& path);

// Why CreateFileW failed for `path` just now. Opening a directory for its data fails with "access
// denied": EISDIR says what it is instead.
int OpeningError(const std::wstring& path);

// What an open handle is (see LookAtPath); false when the system cannot tell. `attributes`,
// when given, gets the file's attributes.
bool StatusOfHandle(HANDLE handle, FileStatus& status, DWORD* attributes = nullptr);

// Opens what is at `path` itself, a link not followed (FILE_FLAG_OPEN_REPARSE_POINT), for
// `access`, and tells what it is; `status.isLink` tells a link, which is then neither a file nor
// a directory. INVALID_HANDLE_VALUE with `error` (an errno value) when it cannot be opened.
HANDLE OpenEntry(const std::wstring& path, DWORD access, FileStatus& status, int& error);

// Looks at the level `path` (from ToWin32LevelPath) itself, a link not followed: its attributes,
// and whether it is a link. A reparse point that stands for another name (a symbolic link, a
// junction) is one; one that only keeps a file's data elsewhere (cloud or deduplicated files) is
// the file or directory itself. 0 or the error.
int LookAtLevel(const std::wstring& path, DWORD& attributes, bool& isLink);

// 0 when the native `path` is a directory itself; FileError::kLink for a link, which is not
// followed; ENOTDIR for anything else, or the error.
int LookAtRealDirectory(const std::string& path);

// 0 when the native `path` leads to a directory, links followed; ENOTDIR when it leads to
// something else, or the error.
int LookAtDirectory(const std::string& path);
