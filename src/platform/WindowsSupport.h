#pragma once
// Shared by the Windows files of this folder only. Native paths are UTF-8 strings; the system
// takes UTF-16. NTFS names are sequences of 16-bit units that need not be valid UTF-16, so a
// name with a lone surrogate travels as WTF-8 (the surrogate encoded like any other code point),
// which converts back to the same units and so still names the file.

#include <cstddef>
#include <cstdio>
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
// 0, or EILSEQ when the path does not convert, ENOENT when there is no directory to start from.
int ToWin32Path(const char* native, std::wstring& path);
// Whether `path` is in the "\\?\" or the "\\.\" form, which the system takes as written.
bool IsLiteralPath(const std::wstring& path);
bool IsDriveLetter(wchar_t c);
// The same without a separator at the end (unless the path is a root, such as "\\?\C:\"),
// for functions that look at a directory itself.
int ToWin32LevelPath(const char* native, std::wstring& path);
// The length of the root of a path from ToWin32Path, its separator included: "\\?\C:\",
// "\\?\UNC\server\share\". The levels below it are the ones that can be made.
std::size_t Win32RootLength(const std::wstring& path);

// The errno value for a Win32 error code: platform functions return errno values on every
// system.
int ErrnoFromWin32(unsigned long error);
// The same for GetLastError(), for one-line failure returns.
int ErrnoFromLastError();

