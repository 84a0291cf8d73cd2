#pragma once
// Shared by the Windows files of this folder only. Native paths are UTF-8 strings; the system
// takes UTF-16. NTFS names are sequences of 16-bit units that need not be valid UTF-16, so a
// name with a lone surrogate travels as WTF-8 (the surrogate encoded like any other code point),
// which converts back to the same units and so still names the file.

#include <cstddef>
#include <string>

// Native (UTF-8 or WTF-8) to UTF-16. False when the bytes are neither.
bool WideFromNative(const std::string& native, std::wstring& wide);
// UTF-16 to native; a lone surrogate becomes its three WTF-8 bytes.
std::string NativeFromWide(const wchar_t* wide, std::size_t length);
// True when the bytes are UTF-8 proper: no surrogate code points, nothing overlong.
bool IsStrictUtf8(const std::string& bytes);

// The form of a native path to hand to the wide Win32 functions. Paths at or beyond the length
// the plain functions take (directories stop short of MAX_PATH) become absolute "\\?\" paths.
// False when the path does not convert; errno is then EILSEQ.
bool Win32Path(const char* native, std::wstring& path);

// errno for a Win32 error code, for the callers that report errno.
int ErrnoFromWin32(unsigned long error);
// Sets errno from GetLastError() and returns false, for one-line failure returns.
bool FailWithLastError();
