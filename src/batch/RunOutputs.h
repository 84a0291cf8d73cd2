#pragma once

#include "platform/FileStatus.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class COutputDirectory;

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
//
// What it knows is kept per destination directory, and only while work for that directory is
// under way: a run over a big tree would otherwise hold every file it wrote. A second source can
// only meet a file this run wrote where two of its paths lead to one directory (a name that folds,
// a bind mount), so once every directory that took a destination there is done, all that stays is
// a mark per directory written into: its identity, and where names fold a hash of each folded
// name taken there, by the directory's folded path. A directory met again by its identity under
// another path gets the careful answer for an existing file: whatever changed since the run began
// may be this run's.
inline wxString FoldedName(const wxString& name) { return name.Lower(); }

class CRunOutputs {
 public:
  // A single file, which nothing else of the run can meet: only the files it wrote count.
  CRunOutputs() = default;
  // A directory run into the root shown as `rootPath` (with its separator at its end), started
  // at `started`. `namesFold` tells whether names there that differ only in case lead to one
  // entry; it is asked once, when the first destination is taken, since it may have to make the
  // root.
  CRunOutputs(wxString rootPath, std::function<bool()> namesFold, FileTime started = FileTime());

  // Takes the destination shown as `path` for one source; `existing` is the file there, if any.
  // False when it is a file this run has written or a destination another source has taken.
  // `directory` is the destination directory the work at hand holds: what is known about the
  // directory is let go once nothing holds it any more. Without one it is kept for the run.
  bool Take(const wxString& path, const FileStatus* existing,
            const std::shared_ptr<COutputDirectory>& directory = nullptr);
  // The source that took `path` will not write it after all, or failed to: another source may
  // take it.
  void Release(const wxString& path);
  // The file this run wrote at `path`, in `directory`.
  void Add(const wxString& path, const FileIdentity& file,
           const std::shared_ptr<COutputDirectory>& directory = nullptr);
  // Take's answer without taking anything.
  bool Contains(const wxString& path, const FileStatus& existing,
                const std::shared_ptr<COutputDirectory>& directory = nullptr);
  // Whether names in the destination tree that differ only in case lead to one entry.
  bool NamesFold();

 private:
  using Identity = std::pair<std::uint64_t, std::uint64_t>;
  // One destination directory, by its path below the root (folded where names fold).
  struct Directory {
    // Every directory object that took a destination here; done when none is left.
    std::vector<std::weak_ptr<COutputDirectory>> holders;
    bool lasting = false;  // taken without a directory object: kept for the run
    bool identified = false;
    Identity identity{};
    // A directory whose work was done before, reached again.
    bool metAgain = false;
    std::set<wxString> taken;  // folded names, where names fold
    // The names taken there by earlier directories of the same folded path, whose work is done.
    std::vector<std::uint64_t> takenBefore;  // sorted hashes (NameHash)
    std::vector<Identity> written;
  };
  // A destination split into the key of its directory and its name.
  struct Place {
    wxString directory;
    wxString name;
  };

  Place PlaceOf(const wxString& path) const;
  Directory& DirectoryLocked(const wxString& key, const std::shared_ptr<COutputDirectory>& directory);
  // Learns the directory's identity once, for the mark it leaves and to tell it is met again.
  void Identify(const wxString& key, const std::shared_ptr<COutputDirectory>& directory);
  void FinishDoneLocked();
  bool TakenLocked(const Directory& directory, const wxString& name, const FileStatus* existing) const;
  bool MayBeThisRuns(const FileStatus& existing) const;

  mutable std::mutex m_mutex;
  std::map<wxString, Directory> m_directories;
  // The files written into the directories above, and every file added for the run.
  std::multiset<Identity> m_written;
  // The marks of directories whose work is done.
  // The key it had where names fold: met again by the same folded path, its names tell exactly.
  struct DoneMark {
    wxString key;
    bool severalKeys = false;
  };
  std::map<Identity, DoneMark> m_doneIdentities;
  // The names taken in each existing directory at work, by the directory's identity: two paths
  // to one directory (a bind mount) may take one file at once, before either has written it or
  // while the first is putting it in place.
  std::map<Identity, std::set<wxString>> m_takenIn;
  // Where names fold: the folded names taken in each, by the directory's folded path. Kept as
  // hashes, 8 bytes a name: of two names that share one, the second is refused.
  std::map<wxString, std::vector<std::uint64_t>> m_doneNames;
  wxString m_rootPath;
  FileTime m_started{};
  std::function<bool()> m_namesFoldQuestion;
  // Asked once under its own lock, so that no take waits for the question while holding m_mutex.
  std::once_flag m_asked;
  bool m_namesFold = false;
};
