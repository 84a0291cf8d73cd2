#pragma once
// A directory of the destination tree, made when the first output needs it and held open, so
// that each file in it is made relative to it rather than through its whole path. The root is
// the directory the user named (a link there is followed); every level below it is made and
// opened relative to its parent and never through a link (mkdirat, openat with O_NOFOLLOW on
// POSIX; on Windows a reparse point there is refused). Shared by every output into the
// directory, on any thread, and by its subdirectories, which keep it alive.

#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <cstddef>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COutputDirectory {
 public:
  // The root, at `path` (native). With `makeMissing` it is made with every missing level;
  // without, it must exist (the directory of a single destination file).
  explicit COutputDirectory(std::string path, bool makeMissing = true);
  // The subdirectory `name` of `parent`.
  COutputDirectory(std::shared_ptr<COutputDirectory> parent, std::string name);
  COutputDirectory(const COutputDirectory&) = delete;
  COutputDirectory& operator=(const COutputDirectory&) = delete;
  ~COutputDirectory();

  // Looks at what is there now, making nothing: whether it exists, or the error that keeps it
  // from being used (FileError::kLink for a link below the root, ENOTDIR for a file). Looked at
  // once; later calls give the same answer.
  Result<bool> Look();
  // Makes it (and its missing parents), once. A failed call is tried again by the next. With
  // `pretend` (a dry run) nothing is made: the answer is what making it would most likely meet,
  // a level that is a link or no directory, or one that cannot be written.
  Status Make(bool pretend = false);
  // Looks at the entry `name` without following a link: its status, ENOENT, or the error. ENOENT
  // without a system call when the directory did not exist when it was first looked at: only this run
  // can have put something there since, and a commit that is not allowed to replace finds it.
  Result<FileStatus> LookAtEntry(const std::string& name);
  // Opens the regular file `name` for reading, a link not followed and nothing made on the way
  // (a missing level gives ENOENT); `opened` takes what was opened. The failures: ENOENT when
  // nothing is there, ELOOP or FileError::kLink for a link, EISDIR for a
  // directory, FileError::kNotRegular for a device, FIFO or socket (on POSIX opened without
  // blocking and refused before a byte is read; only this tool's outputs belong in the
  // destination tree), or the error of the directory or of opening. `looked` is the caller's
  // look at the entry a moment ago (LookAtEntry); POSIX takes no look before the open, Windows
  // looks again whatever it says, since only that look tells a link.
  Result<CInputFile> OpenEntryForReading(const std::string& name, FileStatus& opened,
                                         const FileStatus* looked = nullptr);
  // Reads up to `size` bytes from the start of the regular file `name`, opened as above (on
  // POSIX without a look at what was opened: reading anything but a file fails). The number of
  // bytes read.
  Result<std::size_t> ReadEntryStart(const std::string& name, void* buffer, std::size_t size,
                                     const FileStatus* looked = nullptr);

  // The named temporary files (see AtomicFile.h) that runs killed outright left here: names of
  // that form whose process is gone, modified before `before` (a file written since belongs to a
  // run at work). Removes them, or with `pretend` only names them; a file that cannot be removed
  // stays unnamed. Nothing when the directory does not exist. Asked once, by the first output
  // into the directory: later calls give nothing.
  std::vector<std::string> RemoveLeftovers(bool pretend, const FileTime& before);

  // The directory's own identity, once it exists (looked at, or made): ENOENT when it does not,
  // or the error of the look.
  Result<FileIdentity> Identify();

  // The native path, with a separator at its end.
  const std::string& Path() const { return m_path; }

 private:
  friend class CAtomicFile;
  friend bool NamesFoldCase(COutputDirectory& directory, bool pretend);
  // The open directory, or -1 where the system has no use for one. Read only after this
  // thread's own Make() succeeded, whose lock orders it after the write.
  int Descriptor() const { return m_descriptor; }
  int LookLocked();
  int MakeLocked(bool pretend);
  // What each system does for the state machine above (OutputDirectoryPosix.cpp,
  // OutputDirectoryWindows.cpp): look at the root (links followed) or at a level below it
  // (links refused), tell whether a file may be made in an existing directory, and make the
  // root or a level once its parent is made. Called with the lock held.
  int LookAtRoot();
  int LookAtLevel();
  int CheckWritable();
  int MakeRoot();
  int MakeLevel();

  std::shared_ptr<COutputDirectory> m_parent;
  std::string m_name;  // within the parent; empty for the root
  std::string m_path;
  bool m_makeMissing = true;
  std::mutex m_mutex;
  bool m_looked = false;
  bool m_existed = false;
  int m_lookError = 0;
  bool m_made = false;
  bool m_leftoversTaken = false;
  int m_descriptor = -1;
};
