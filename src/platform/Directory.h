#pragma once
// A directory held open while its entries are used. On POSIX it is a descriptor, and every name
// is looked up relative to it (fstatat, openat), so a directory renamed or swapped for a link
// while the run goes on cannot send a name somewhere else. Windows has no such calls: there it
// is the directory's path, and links are refused where they are looked at.

#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a directory listing saw an entry; kUnknown when it cannot tell without a closer look (a
// symbolic link, or a file system that does not say).
enum class EntryType { kUnknown, kFile, kDirectory, kOther };
struct ListedEntry {
  std::string nativeName;
  EntryType type = EntryType::kUnknown;
  // A name starting with "." on POSIX; the hidden or system attribute on Windows.
  bool hidden = false;
};

// What RemoveOutput found at a name, and did.
enum class Removal {
  kRemoved,   // removed (with `pretend`: it would have been)
  kLeft,      // gone, a link, no regular file, or no output by the check: left alone
  kReplaced,  // another file took the name while it was being removed; that file keeps it
};
// Whether a file is an output, from what was opened and up to the asked number of bytes at its
// start.
using OutputCheck = std::function<bool(const FileStatus& file, const std::uint8_t* start, std::size_t size)>;

class CDirectory {
 public:
  CDirectory() = default;
  CDirectory(const CDirectory&) = delete;
  CDirectory& operator=(const CDirectory&) = delete;
  CDirectory(CDirectory&& other) noexcept;
  CDirectory& operator=(CDirectory&& other) noexcept;
  ~CDirectory();

  // Opens a directory the user named, links followed.
  Status Open(const std::string& path);
  // Takes the process's working directory, against which a path the user named is read: its
  // names are then such paths, relative or absolute, as they would be given to open(). Only
  // its entries are used: it is not looked at itself.
  void OpenWorking();
  // Opens the subdirectory `name`. Without `followLinks` a link there fails with
  // FileError::kLink and is not followed, also when it was swapped in a moment ago.
  Result<CDirectory> OpenChild(const std::string& name, bool followLinks) const;
  // Every entry but "." and "..", hidden ones marked, in byte order of the names, so that every
  // machine and file system gives the same order.
  Result<std::vector<ListedEntry>> List() const;
  // Looks at an entry, a link itself or what it points to. `status.isLink` tells a link only
  // when links are not followed.
  Result<FileStatus> Look(const std::string& name, bool followLinks) const;
  // Opens an entry as a source, links followed, exactly as OpenSourceFile does. With
  // `keepAccessTime`, where the system allows it, reading leaves the file's access time alone.
  // `opened` takes what was opened.
  Result<CInputFile> OpenFile(const std::string& name, FileStatus& opened, const FileStatus* looked,
                              bool keepAccessTime) const;
  // Reads up to `size` bytes from the start of the entry `name`, opened as OpenFile opens it
  // (keeping the access time) but, after a look at a regular file in `looked`, without a look
  // at what was opened: on POSIX a read at an offset fails on a directory, FIFO or socket
  // swapped in since. The number of bytes read.
  Result<std::size_t> ReadFileStart(const std::string& name, const FileStatus* looked, void* buffer,
                                    std::size_t size) const;

  // Looks at the open directory itself (on POSIX at what the descriptor holds, whatever its
  // path leads to now).
  Result<FileStatus> LookAtSelf() const;
  // Removes the regular file `name`, never a link nor what one leads to, when `isOutput` takes
  // the first `headerSize` bytes (0: none are read), read from the very file that is then
  // removed: a file swapped in for the name at any moment is never removed in its place.
  // With `pretend` it only checks. A FIFO or device is never opened for reading. A failure: it
  // could not be checked or removed.
  Result<Removal> RemoveOutput(const std::string& name, std::size_t headerSize, const OutputCheck& isOutput,
                               bool pretend) const;

  bool IsOpen() const;
  // The native path it was opened by, with a separator at its end; empty for the working
  // directory.
  const std::string& Path() const { return m_path; }

 private:
  void Close();

  int m_fd = -1;  // the descriptor on POSIX; on Windows 0 once opened
  std::string m_path;
};
