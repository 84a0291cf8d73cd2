#pragma once
// The file-system questions behind the run's decisions: whether a destination is up to date
// (-U), may be replaced (-O), is a stale output (--delete), and what the source and destination
// roots are to each other. The tool asks the real file system (SystemDisk), through the
// directories it holds open; unit tests ask a fake one, so that each decision is tested as a
// table of what a file system may hold (devices, links, bind mounts, files that change between
// two looks) without root or a special mount.

#include "platform/FileStatus.h"
#include "platform/Result.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDirectory;
class COutputDirectory;

// A file of the source tree: the directory the run holds open and its name there, and the path
// the user is shown, by which a fake file system knows it.
struct SourcePlace {
  const CDirectory* directory = nullptr;
  std::string name;
  wxString path;
};

// An entry of the destination tree, likewise.
struct OutputPlace {
  COutputDirectory* directory = nullptr;
  std::string name;
  wxString path;
};

class DiskInterface {
 public:
  virtual ~DiskInterface() = default;

  // A source, links followed.
  virtual Result<FileStatus> LookAtSource(const SourcePlace& place) const = 0;
  // Up to `size` bytes from the start of a source; `looked` is the caller's look at it a moment
  // ago, if any.
  virtual Result<std::size_t> ReadSourceStart(const SourcePlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                              std::size_t size) const = 0;
  // An entry of the destination tree, a link not followed; ENOENT when nothing is there.
  virtual Result<FileStatus> LookAtOutput(const OutputPlace& place) const = 0;
  // Up to `size` bytes from the start of a regular file of the destination tree, never through
  // a link nor from a device or FIFO.
  virtual Result<std::size_t> ReadOutputStart(const OutputPlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                              std::size_t size) const = 0;
  // What the path leads to, links followed.
  virtual Result<FileStatus> LookAtPath(const wxString& path) const = 0;
  // The absolute path of what the path leads to, every link on the way resolved.
  virtual Result<wxString> ResolvedPath(const wxString& path) const = 0;
  // The native names in the source directory shown as `path`.
  virtual Result<std::vector<std::string>> ListNames(const CDirectory& directory, const wxString& path) const = 0;
};

// The real file system, through the run's open directories. It holds nothing: every run may share
// it.
const DiskInterface& SystemDisk();
