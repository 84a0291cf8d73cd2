#pragma once
// Shared by the Windows files of this folder only. Native paths are UTF-8 strings; the system
// takes UTF-16. NTFS names are sequences of 16-bit units that need not be valid UTF-16, so a
// name with a lone surrogate travels as WTF-8 (the surrogate encoded like any other code point),
// which converts back to the same units and so still names the file.

#include "platform/Platform.h"

#include <cstddef>
#include <string>

// Native (UTF-8 or WTF-8) to UTF-16. False when the bytes are neither.
bool WideFromNative(const std::string& native, std::wstring& wide);
// UTF-16 to native; a lone surrogate becomes its three WTF-8 bytes.
std::string NativeFromWide(const wchar_t* wide, std::size_t length);
// True when the bytes are UTF-8 proper: no surrogate code points, nothing overlong.
bool IsStrictUtf8(const std::string& bytes);

// The form of a native path to hand to the wide Win32 functions: the absolute "\\?\" (or
// "\\?\UNC\") path, which the system takes literally. Without it a name is rewritten before it
// is looked up: "sub." and "sub " become "sub", and "aux", "com1" or "con.lsp" name devices, so a
// tree holding such names would be walked and written wrongly. "." and ".." are resolved here
// and the current directory is put in front of a relative path; every other name stays as
// given. A path already in the "\\?\" form and a device path ("\\.\") are kept as they are.
// False when the path does not convert; errno is then EILSEQ.
bool Win32Path(const char* native, std::wstring& path);
// The same without a separator at the end (unless the path is a root, such as "\\?\C:\"),
// for functions that look at a directory itself.
bool Win32LevelPath(const char* native, std::wstring& path);
// The length of the root of a path from Win32Path, its separator included: "\\?\C:\",
// "\\?\UNC\server\share\". The levels below it are the ones that can be made.
std::size_t Win32RootLength(const std::wstring& path);

// A native directory path with a separator at its end, so that a name can follow it. A bare
// drive ("C:", which stands for the drive's current directory) becomes "C:.\", not the root.
std::string WithSeparator(std::string path);

// Looks at the level `path` (from Win32LevelPath) itself, a link not followed: false with errno
// set, or its attributes, and whether it is a link. A reparse point that stands for another
// name (a symbolic link, a junction) is one; one that only keeps a file's data elsewhere (cloud
// or deduplicated files) is the file or directory itself.
bool LookAtLevel(const std::wstring& path, unsigned long& attributes, bool& isLink);
// 0 when the native `path` is a directory itself; FileError::kLink for a link, which is not
// followed; ENOTDIR for anything else, or the error.
int LookAtRealDirectory(const std::string& path);

// 0 when the native `path` leads to a directory, links followed; ENOTDIR when it leads to
// something else, or the error.
int LookAtDirectory(const std::string& path);

// What an open handle is (see GetFileStatus); false when the system cannot tell. `attributes`,
// when given, gets the file's attributes.
bool StatusOfHandle(void* handle, FileStatus& status, unsigned long* attributes = nullptr);
// Opens what is at `path` itself, a link not followed (FILE_FLAG_OPEN_REPARSE_POINT), for
// `access`, and tells what it is; `status.isLink` tells a link, which is then neither a file nor
// a directory. INVALID_HANDLE_VALUE with `error` (an errno value) when it cannot be opened.
void* OpenEntry(const std::wstring& path, unsigned long access, FileStatus& status, int& error);

// errno for a Win32 error code, for the callers that report errno.
int ErrnoFromWin32(unsigned long error);
// Sets errno from GetLastError() and returns false, for one-line failure returns.
bool FailWithLastError();
