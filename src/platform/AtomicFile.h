#pragma once
// Writes a file so that readers see either the old destination or the complete new one. The bytes
// go to a temporary file in the destination's directory, which takes the destination's name only
// when every write and the close succeeded. A failed or abandoned file is removed and an existing
// destination stays as it was.
//
// Where the file system allows it a new file has no name at all until the commit, so a new file
// that a killed process was writing leaves nothing behind; the commit links it in place. A file
// that replaces another, and any file where the file system has no unnamed files, is written
// under a hidden name ".lspencrypt-<process id>-<slot>-<attempt>.tmp", which the commit renames
// over the destination in one step. InstallInterruptCleanup() removes such names when the run is
// interrupted; a later run removes those of runs killed outright.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileStatus.h"
#include "platform/OutputDirectory.h"
#include "platform/Result.h"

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
  // False: an unnamed file is named through /proc/self/fd, as where the process may not link a
  // descriptor itself (which is learned at the first commit). Tests use it to keep that form
  // working.
  bool linkByDescriptor = true;
  // False: the caller will not ask Written(), so a new file is not looked at for its identity
  // before the commit (on POSIX; a replacing file is looked at anyway), and Written() stays
  // empty.
  bool learnIdentity = true;
  // With it, the file takes this modification time, as `cp -p` gives it.
  const FileTime* modified = nullptr;
  // The caller looked at the destination a moment ago (links not followed) and found nothing
  // there, so Open need not look again. Something that appears meanwhile is never replaced, with
  // or without `replaceExisting`: the commit fails with EEXIST, and the caller decides.
  bool destinationAbsent = false;
  // The caller's look at the destination, links not followed, when it found something there.
  const FileStatus* existing = nullptr;
};

class CAtomicFile {
 public:
  CAtomicFile() = default;
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;
  ~CAtomicFile();

  // Creates the temporary file for `name` in `directory`, which is made and must outlive the
  // write. A failure when it cannot be created or when the destination is one plain opening for
  // writing would refuse: a directory (EISDIR), an existing file without write permission
  // (EACCES, or EROFS); or one that is no output to replace: a FIFO, socket or device
  // (FileError::kNotRegular).
  Status Open(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy = OutputPolicy());
  // What Open would meet for this destination, without creating anything (a dry run): the error
  // of making its directory (COutputDirectory::Make with `pretend`) or of the checks Open makes
  // on what is there. Success when Open would go on.
  static Status CheckDestination(COutputDirectory& directory, const std::string& name, const OutputPolicy& policy);
  // Buffered; a failure (the first one's error) once any write has failed.
  Status Write(const void* data, std::size_t size);
  // Writes what Write holds back; a failure once any write has failed.
  Status Flush();
  // Writes `size` bytes at `offset` from the file's start, after a Flush, leaving Write's
  // position alone; several threads may write parts that do not overlap at once. A failure is
  // the caller's to answer for: the file itself is not marked failed.
  Status WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Closes the temporary file and gives it the destination's name. The first failure since Open
  // (open, write, close or commit), after which nothing of this write is left on disk.
  Status Commit();
  // Abandons the write; an existing destination stays as it was.
  void Discard();
  // The file the last successful Commit put in place.
  const FileIdentity& Written() const { return m_written; }

 private:
  // Gathers the small header writes and a small file's body into one system call; larger
  // writes go straight through.
  static constexpr std::size_t kBufferSize = 8 * 1024;
  // Forgets any earlier file and takes the policy's choices.
  void Begin(const OutputPolicy& policy);
  // Writes `held` and then `data`, where the system allows in one call.
  bool WriteThrough(const char* held, std::size_t heldSize, const char* data, std::size_t size);
  // Discards the file and gives the first failure since Open, `error` if it is the first.
  Status Fail(int error);
  // Each of these gives 0 or the error; CreateUnnamed only says whether it made the file.
  bool CreateUnnamed(std::uint32_t mode);
  int CreateNamed(std::uint32_t mode);
  int NameUnnamed();
  int NameTemporary();

  int m_fd = -1;
  int m_directory = -1;  // the destination's directory, where every name is made
  FileIdentity m_written;
  int m_slot = -1;       // where the interruption cleanup finds the temporary name
  bool m_unnamed = false;
  bool m_linkByDescriptor = true;
  bool m_learnIdentity = true;
  std::uint64_t m_size = 0;  // bytes written, to tell the file again without its identity
  bool m_replace = true;
  bool m_keepTime = false;
  bool m_absent = false;
  bool m_present = false;   // Open found something at the destination
  bool m_keepOwner = false;  // a regular file is replaced: keep its owner, group and permissions
  FileStatus m_replacedStatus;
  FileTime m_modified;
  bool m_failed = false;
  int m_error = 0;
  std::array<char, kBufferSize> m_buffer;
  std::size_t m_buffered = 0;
  std::string m_name;         // the destination's name within m_directory
  std::string m_destination;  // the whole path, where names are not made relative to a directory
  std::string m_temporary;    // the temporary file's name while it has one
};
