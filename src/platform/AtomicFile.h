#pragma once
// Writes a file so that readers see either the old destination or the complete new one. The bytes
// go to a temporary file in the destination's directory, which takes the destination's name only
// when every write and the close succeeded. A failed or abandoned file is removed and an existing
// destination stays as it was.
//
// Where the file system allows it the temporary file has no name at all until the commit, so a
// process killed by any means leaves nothing behind. Elsewhere it is a hidden file named
// ".lspencrypt-<process id>-<number>.tmp", which InstallInterruptCleanup() removes when the run is
// interrupted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Platform.h"

// A directory that outputs are written into, created when the first of them needs it and held
// open, so that each file in it is made relative to it rather than through its whole path. Shared
// by every output into the directory, on any thread; it must outlive them.
class COutputDirectory {
 public:
  explicit COutputDirectory(std::string path) : m_path(std::move(path)) {}
  COutputDirectory(const COutputDirectory&) = delete;
  COutputDirectory& operator=(const COutputDirectory&) = delete;
  ~COutputDirectory();

  // Creates the directory with every missing level (see MakeDirectoryTree), once. False with
  // errno set when it cannot be created; then a later call tries again.
  bool Make();

 private:
  friend class CAtomicFile;
  // The open directory, or -1 where the system has no use for one or it could not be opened.
  // Read only after this thread's own Make() succeeded, whose lock orders it after the write.
  int Descriptor() const { return m_descriptor; }

  std::mutex m_mutex;
  std::string m_path;
  bool m_made = false;
  int m_descriptor = -1;
};

struct OutputPolicy {
  // False: Commit never replaces a file (or link) that exists by then and fails with EEXIST; Open
  // already fails with EEXIST when the destination exists at that time.
  bool replaceExisting = true;
  // Read, write and execute bits a new destination takes, limited by the umask as any new file
  // is. Higher bits (set-user-id, set-group-id, sticky) are ignored. A replaced regular file keeps
  // its own bits (without set-id and sticky) and, where the process may set them, its owner and
  // group; a replaced symbolic link counts as new.
  std::uint32_t sourcePermissions = 0666;
  // False: always a named temporary file, as on file systems without unnamed ones. Tests use it to
  // reach the path interruption cleanup is for.
  bool allowUnnamed = true;
  // With it, the file takes this modification time, as `cp -p` gives it.
  const FileTime* modified = nullptr;
  // The caller looked at the destination a moment ago and found nothing there, so Open need not
  // look again. Something that appears meanwhile is still never replaced without
  // `replaceExisting`: the commit finds it.
  bool destinationAbsent = false;
  // The destination's directory, made and held open by the caller, or null.
  COutputDirectory* directory = nullptr;
};

class CAtomicFile {
 public:
  CAtomicFile() = default;
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;
  ~CAtomicFile();

  // Creates the temporary file beside `destination`. False when it cannot be created or when the
  // destination is one plain opening for writing would refuse: a directory (EISDIR), an existing
  // file without write permission (EACCES, or EROFS).
  bool Open(const char* destination, const OutputPolicy& policy = OutputPolicy());
  // Buffered; false once any write has failed.
  bool Write(const void* data, std::size_t size);
  // Closes the temporary file and gives it the destination's name. False on any failure, after
  // which nothing of this write is left on disk.
  bool Commit();
  // Abandons the write; an existing destination stays as it was.
  void Discard();
  // The errno value of the first failure since Open (open, write, close or commit); 0 if none.
  int Error() const { return m_error; }

 private:
  // Gathers the small header writes and a small file's body into one system call; larger
  // writes go straight through.
  static constexpr std::size_t kBufferSize = 8 * 1024;
  // Forgets any earlier file and takes the policy's choices.
  void Begin(const OutputPolicy& policy);
  bool Flush();
  bool WriteThrough(const char* data, std::size_t size);
  bool Fail(int error);
  bool CreateUnnamed(std::uint32_t mode);
  bool CreateNamed(std::uint32_t mode);
  bool NameUnnamed();
  bool NameTemporary();

  int m_fd = -1;
  int m_directory = -1;  // the destination's directory, where every name is made
  bool m_ownsDirectory = false;
  int m_slot = -1;       // where the interruption cleanup finds the temporary name
  bool m_unnamed = false;
  bool m_replace = true;
  bool m_keepTime = false;
  bool m_absent = false;
  FileTime m_modified;
  bool m_failed = false;
  int m_error = 0;
  std::array<char, kBufferSize> m_buffer;
  std::size_t m_buffered = 0;
  std::string m_name;         // the destination's name within m_directory
  std::string m_destination;  // the whole path, where names are not made relative to a directory
  std::string m_temporary;    // the temporary file's name while it has one
};
