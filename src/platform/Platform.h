#pragma once
// Everything that differs between operating systems sits behind these functions: the option
// prefix, how text reaches the console, native paths, file identity, the random source, safe
// opening of sources, directory creation, cleanup on interruption and replacing a file in one
// step. The rest of the tool stays portable.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// True when an argument starting with this character is an option. On POSIX "/" starts every
// absolute path, so only "-" counts there; on Windows both do.
bool IsOptionPrefix(wxChar first);

// False for a path argument that names no file the tool should read or write. On Windows a colon
// anywhere but right after a drive letter names an alternate data stream ("b.des:hidden") or
// nothing; on POSIX every argument is a path.
bool IsValidPathArgument(const wxString& argument);

// The process's arguments, the program name first, converted like file names. On POSIX from
// `argv` (see ConvertArgument; an argument that does not convert keeps its lossy form, which
// names no existing file); on Windows from the wide command line, so that every character
// arrives whatever the ANSI code page.
std::vector<wxString> ProcessArguments(int argc, char** argv);

// Converts a process argument the way file names are converted. Returns false when the bytes do
// not convert faithfully (not UTF-8 on POSIX); `out` then holds a lossy form, each byte read as
// one character, which does not name the file the bytes named.
bool ConvertArgument(const char* argument, wxString& out);

// The value of an environment variable, or null when it is not set; the pointer stays valid for
// the rest of the process. UTF-8 on Windows, where the C runtime's own copy of the environment
// is in the ANSI code page and would garble a key file in a Cyrillic user's folder.
const char* GetEnvironmentValue(const char* name);

// The bytes that go to the console for a text (UTF-8 on POSIX). On Windows the console has
// always had one byte per character: U+0001..U+00FF as the byte of the same value (Latin-1).
// A character above U+00FF has no such byte: the whole text is UTF-8 instead when the console's
// output code page is UTF-8 (65001) or LSPENCRYPT_CONSOLE=utf-8 is set (for pipes and files),
// and otherwise it becomes "?" while the rest of the line stays. LSPENCRYPT_CONSOLE=latin-1
// keeps the single bytes whatever the code page.
std::string ConsoleBytes(const wxString& text);

// What ends a line on the console: CR LF on Windows, where the standard streams are binary
// (see IgnoreBrokenPipe) so that nothing is translated a second time.
#ifdef _WIN32
constexpr char kConsoleLineEnd[] = "\r\n";
#else
constexpr char kConsoleLineEnd[] = "\n";
#endif

// The native narrow path the C library opens. False when the name cannot be represented.
bool ToNativePath(const wxString& path, std::string& out);

// A broken pipe on standard output must not end the process; writes then fail instead. Called
// before anything is written: on Windows, where a broken pipe only fails the write, it switches
// standard output and error to binary mode for the console line ends.
void IgnoreBrokenPipe();

// When the run is interrupted or asked to end (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl+C,
// Ctrl+Break and closing the console window on Windows), removes the named temporary files of
// unfinished writes, then lets the interruption end the process as it would have (on POSIX by the
// same signal, so the caller sees the usual status). A signal that is ignored when this is called
// (a run under nohup) stays ignored. Calling it again changes nothing.
void InstallInterruptCleanup();

// Creates every missing directory of `path` (permissions limited by the umask). A level that
// exists as a directory, or a link to one, is fine, also when another process created it a moment
// ago. False with errno set otherwise; EEXIST when a level exists but is not a directory.
bool MakeDirectoryTree(const char* path);

bool IsWritableDirectory(const char* path);
// Reads a regular file of at most `limit` bytes (one byte more shows that it is longer) and tells
// whether anyone but its owner may read it. False when it cannot be read; errno tells why.
bool ReadSmallFile(const char* path, std::size_t limit, std::string& content, bool& othersMayRead);

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// A point in time at the file system's own resolution.
struct FileTime {
  std::int64_t seconds = 0;  // since the epoch
  std::int32_t nanoseconds = 0;
  bool operator<(const FileTime& other) const {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
  bool operator==(const FileTime& other) const {
    return seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
};

// Failures that have no errno value of their own, kept apart from every errno value.
namespace FileError {
// A FIFO, socket or device where a regular file belongs.
constexpr int kNotRegular = 0x10000;
// A link where a real directory belongs, which is not followed.
constexpr int kLink = 0x10001;
}  // namespace FileError

// What one look at a path tells, symbolic links followed unless the look says otherwise.
struct FileStatus {
  FileIdentity identity;
  bool isRegular = false;
  bool isDirectory = false;
  bool isLink = false;  // only from a look that does not follow links
  std::uint32_t permissions = 0;  // read, write and execute bits for owner, group and others
  std::uint32_t owner = 0;        // user and group ids; 0 where the system has none
  std::uint32_t group = 0;
  std::int64_t size = 0;
  FileTime modified;
};
// False when the path cannot be looked at; errno tells why.
bool GetFileStatus(const char* path, FileStatus& status);

// How a directory listing saw an entry; kUnknown when it cannot tell without a closer look (a
// symbolic link, or a file system that does not say).
enum class EntryType { kUnknown, kFile, kDirectory, kOther };
struct ListedEntry {
  std::string nativeName;
  EntryType type = EntryType::kUnknown;
};

// The entries of a directory in the file system's order, without "." and ".." and without
// hidden entries (names starting with "." on POSIX; the hidden or system attribute on Windows).
// False when the directory cannot be listed; errno tells why.
bool ListDirectory(const char* path, std::vector<ListedEntry>& entries);

// The name as text. False when the bytes are not a name in the file name encoding (UTF-8 on
// POSIX; on Windows, where names are UTF-16 units, UTF-8 with a lone surrogate written as WTF-8
// bytes); `name` then shows each byte that does not decode as the four characters \xHH.
bool NameFromNative(const std::string& native, wxString& name);

// Splits a native path into its directory (".", or what the path gives, such as "/" or "C:.")
// and the name in it.
void SplitNativePath(const std::string& path, std::string& directory, std::string& name);

// True when the directory `inner` is `outer` or lies somewhere below it, links resolved.
bool IsInsideDirectory(const std::string& inner, const std::string& outer);

// The separator between a directory and a name in native paths.
#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// Opens a source for reading, unbuffered, and tells what was opened. Only a regular file is
// opened: a FIFO, device or socket, which could block forever or never end, fails with EINVAL,
// a directory with EISDIR, even when the path was swapped for one after an earlier look. Other
// failures keep the system's errno. Close the result with fclose. `looked` is the caller's own
// look at the path a moment ago, if it took one; it saves a second look before opening.
std::FILE* OpenSourceFile(const char* path, FileStatus& opened, const FileStatus* looked = nullptr);

// Reads up to `size` bytes from the start of an open file into `buffer` and leaves the file's
// position where it was. False on a read error; `got` tells how many bytes there were.
bool ReadFileStart(std::FILE* file, void* buffer, std::size_t size, std::size_t& got);

// True when the open file still has the size and modification time it had when it was opened;
// false when it changed meanwhile (or cannot be looked at), and what was read from it is not one
// version of the file.
bool IsUnchanged(std::FILE* file, const FileStatus& opened);

// The system's text for an errno value, such as "No space left on device", or for a FileError.
std::string SystemErrorText(int error);

// The current time at full precision, on the clock file modification times use.
FileTime CurrentFileTime();

// True when two looks at paths saw the same file, whatever the paths' spelling. A device or
// pipe, which has no identity, is never the same.
inline bool IsSameFile(const FileStatus& first, const FileStatus& second) {
  return first.identity == second.identity && (first.identity.device != 0 || first.identity.inode != 0);
}

// Fills the buffer from the operating system's cryptographic random source.
bool FillRandom(std::uint8_t* buffer, std::size_t size);
