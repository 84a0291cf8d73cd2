#pragma once

#include "platform/FileStatus.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

// The destinations of this run. Two sources can map to one destination (names that differ only
// in case, on a file system that ignores case): the second must never replace the first.
//
// The file each output became tells it where the file system gives a file one device and inode
// number, however its name is spelled. FAT does not: a FUSE mount of it gives "a.lsp" and
// "A.lsp", one file, two numbers. So where the destination's names fold, each destination is also
// taken by its path below the destination root, folded, before it is written; the first source
// keeps it, and a second that folds to it is refused even while the first is still being written.
// A name or path as every spelling of it that folds to it is compared: A-Z in lower case, the
// folding the extension lists use too, which every file system that ignores case makes.
inline wxString FoldedName(const wxString& name) { return name.Lower(); }

class CRunOutputs {
 public:
  // A single file, which nothing else of the run can meet: only the files it wrote count.
  CRunOutputs() = default;
  // A directory run into the root shown as `rootPath` (with its separator at its end).
  // `namesFold` tells whether names there that differ only in case lead to one entry; it is
  // asked once, when the first destination is taken, since it may have to make the root.
  CRunOutputs(wxString rootPath, std::function<bool()> namesFold);

  // Takes the destination shown as `path` for one source; `existing` is the file there, if any.
  // False when it is a file this run has written or a destination another source has taken.
  bool Take(const wxString& path, const FileIdentity* existing);
  // The source that took `path` will not write it after all: another source may take it.
  void Release(const wxString& path);
  // A file this run wrote.
  void Add(const FileIdentity& file);
  // Take's answer without taking anything.
  bool Contains(const wxString& path, const FileIdentity& existing);
  // Whether names in the destination tree that differ only in case lead to one entry.
  bool NamesFold();

 private:
  bool TakenLocked(const wxString& key, const FileIdentity* existing) const;
  // The path below the root in lower case: what every spelling of it that folds to one name has
  // in common. Empty when names do not fold, where the path alone tells nothing.
  wxString KeyOf(const wxString& path) const;

  mutable std::mutex m_mutex;
  std::set<std::pair<std::uint64_t, std::uint64_t>> m_files;
  std::set<wxString> m_taken;
  wxString m_rootPath;
  std::function<bool()> m_namesFoldQuestion;
  // Asked once under its own lock, so that no take waits for the question while holding m_mutex.
  std::once_flag m_asked;
  bool m_namesFold = false;
};
