#pragma once
// Paths in the form the system takes: the bytes of file names (UTF-8 on POSIX; UTF-8, or WTF-8
// for a name with a lone surrogate, on Windows), and how they are split, joined and compared.

#include <wx/filename.h>
#include <wx/string.h>

#include <string>

// The separator between a directory and a name in native paths.
#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// Whether the system takes two names that differ only in case for one file: Windows folds case,
// so a pattern written in another case than a name there still means that name.
#ifdef _WIN32
constexpr bool kFileNamesIgnoreCase = true;
#else
constexpr bool kFileNamesIgnoreCase = false;
#endif

// The native narrow path the C library opens. False when the name cannot be represented.
bool ToNativePath(const wxString& path, std::string& out);

// The name as text. False when the bytes are not a name in the file name encoding (UTF-8 on
// POSIX; on Windows, where names are UTF-16 units, UTF-8 with a lone surrogate written as WTF-8
// bytes); `name` then shows each byte that does not decode as the four characters \xHH.
bool NameFromNative(const std::string& native, wxString& name);

// Splits a native path into its directory (".", or what the path gives, such as "/" or "C:.")
// and the name in it.
void SplitNativePath(const std::string& path, std::string& directory, std::string& name);

// A native directory path with a separator at its end, so that a name can follow it. On Windows
// a bare drive ("C:", which stands for the drive's current directory) becomes "C:.\", not the
// root, and an empty path the current directory.
std::string NativeWithSeparator(std::string path);

// Makes a path the user gave absolute: the current directory in front of a relative one (on
// Windows the current directory of its drive, for "C:" and "C:name" as well), "." and ".."
// resolved, and nothing else changed. On Windows a device name ("con.lsp", "aux") stays a plain
// name and a trailing dot or space stays in its name, where the system's own full-path call
// would rewrite both. False when there is no directory to start from.
bool MakeAbsolutePath(wxFileName& path);

// The directory a path the user gave names, in directory form. On Windows a bare drive ("C:")
// is the drive's current directory ("C:."), as cmd reads it, where wxFileName::DirName would take
// its root.
wxFileName DirectoryFileName(const wxString& path);

// The directory's path with every link resolved and no separator at its end (on Windows in
// lower case, as Windows compares names); empty when it cannot be had.
std::string ResolvedPath(const std::string& path);

