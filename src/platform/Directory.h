#pragma once
// A directory held open while its entries are used. On POSIX it is a descriptor, and every name
// is looked up relative to it (fstatat, openat), so a directory renamed or swapped for a link
// while the run goes on cannot send a name somewhere else. Windows has no such calls: there it
// is the directory's path, and links are refused where they are looked at.

#include "platform/FileStatus.h"

#include <cstdio>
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

class CDirectory {
 public:
  CDirectory() = default;
  CDirectory(const CDirectory&) = delete;
  CDirectory& operator=(const CDirectory&) = delete;
  CDirectory(CDirectory&& other) noexcept;
  CDirectory& operator=(CDirectory&& other) noexcept;
  ~CDirectory();

  // Opens a directory the user named, links followed. 0, or the error (an errno value).
  int Open(const std::string& path);
  // Opens the subdirectory `name`. Without `followLinks` a link there fails with
  // FileError::kLink and is not followed, also when it was swapped in a moment ago.
  int OpenChild(const std::string& name, bool followLinks, CDirectory& child) const;
  // Every entry but "." and "..", hidden ones marked, in byte order of the names, so that every
  // machine and file system gives the same order.
  int List(std::vector<ListedEntry>& entries) const;
  // Looks at an entry, a link itself or what it points to. `status.isLink` tells a link only
  // when links are not followed.
  int Look(const std::string& name, bool followLinks, FileStatus& status) const;
  // Opens an entry as a source, links followed, exactly as OpenSourceFile does. With
  // `keepAccessTime`, where the system allows it, reading leaves the file's access time alone.
  std::FILE* OpenFile(const std::string& name, FileStatus& opened, const FileStatus* looked, bool keepAccessTime,
                      int& error) const;

  bool IsOpen() const;
  // The native path it was opened by, with a separator at its end.
  const std::string& Path() const { return m_path; }

 private:
  void Close();

  int m_fd = -1;  // the descriptor on POSIX; on Windows 0 once opened
  std::string m_path;
};
