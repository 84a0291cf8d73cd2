#pragma once
// A file system in memory for the decisions' tests, known by shown paths: files with their bytes,
// devices, links, and looks or reads that fail or find another file than the look before.

#include "batch/DiskInterface.h"

#include <map>
#include <string>

class CFakeDisk final : public DiskInterface {
 public:
  struct Entry {
    FileStatus status;
    std::string bytes;
    // A link's target path (LookAtPath and ResolvedPath follow it); empty for no link.
    std::string linkTo;
    int lookError = 0;
    int readError = 0;
    // What a read finds there, when it is not `bytes`: the file changed after the look.
    const std::string* readInstead = nullptr;
  };

  // A regular file holding `bytes`, modified at `modified` seconds, with an identity of its own.
  Entry& AddFile(const std::string& path, const std::string& bytes, std::int64_t modified = 1000);
  Entry& AddDirectory(const std::string& path);
  // A FIFO, socket or device.
  Entry& AddDevice(const std::string& path);
  Entry& AddLink(const std::string& path, const std::string& target);
  Entry& At(const std::string& path) { return m_entries.at(path); }

  Result<FileStatus> LookAtSource(const SourcePlace& place) const override;
  Result<std::size_t> ReadSourceStart(const SourcePlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override;
  Result<FileStatus> LookAtOutput(const OutputPlace& place) const override;
  Result<std::size_t> ReadOutputStart(const OutputPlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override;
  Result<FileStatus> LookAtPath(const wxString& path) const override;
  Result<wxString> ResolvedPath(const wxString& path) const override;
  Result<std::vector<std::string>> ListNames(const CDirectory& directory, const wxString& path) const override;

 private:
  Entry& Add(const std::string& path);
  const Entry* Find(const std::string& path) const;
  // The path with a link at its end followed; itself otherwise.
  std::string Followed(const std::string& path) const;
  Result<FileStatus> Look(const std::string& path, bool followLinks) const;
  Result<std::size_t> Read(const std::string& path, std::uint8_t* buffer, std::size_t size) const;

  std::map<std::string, Entry> m_entries;
  std::uint64_t m_nextInode = 100;
};
