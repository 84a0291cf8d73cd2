#include "platform/NameCase.h"

#include "platform/Directory.h"
#include "platform/InterruptPosix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The name with the case of every ASCII letter swapped: a name with a letter in it differs from
// it in case only.
std::string SwappedCase(const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

// The answer of a look at `swapped`, another spelling of a name that exists: found, so the names
// fold; ENOENT, so they are told apart; anything else tells nothing.
bool FoldsByLook(int look) { return look != ENOENT; }

bool ProbeFolds(int directory) {
  int slot = -1;
  if (ClaimTemporarySlot(slot) != 0) return true;
  int fd = -1;
  std::string name;
  const int error = MakeTemporaryName(
      slot, directory,
      [&](const char* candidate, int& failure) {
        // O_EXCL: a name that is taken (a leftover) is never touched, and the next is tried.
        fd = ::openat(directory, candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        failure = fd >= 0 ? 0 : errno;
        return fd >= 0;
      },
      name);
  // Interrupted after it was made: the bracket has removed the name again.
  if (fd >= 0) ::close(fd);
  bool folds = true;
  if (error == 0) {
    struct stat info;
    folds = FoldsByLook(::fstatat(directory, SwappedCase(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno);
    ::unlinkat(directory, name.c_str(), 0);
    DisarmTemporarySlot(slot);
  }
  ReleaseTemporarySlot(slot);
  return folds;
}

// The directory that holds `path` (which may end with a separator), with its separator; empty
// above the top.
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || path == "/" ? std::string() : path.substr(0, slash + 1);
}

// Without creating anything: the first entry with a letter, looked up with its case swapped.
// Both spellings listed means they are two entries, so names are told apart. A directory that is
// not there yet would be made on the file system of the nearest level that is, so that level is
// asked.
bool LookFolds(std::string path) {
  CDirectory directory;
  Status opened;
  while ((opened = directory.Open(path)).Error() == ENOENT) {
    path = ParentOf(path);
    if (path.empty()) return true;
  }
  if (!opened) return true;
  const Result<std::vector<ListedEntry>> listed = directory.List();
  if (!listed) return true;
  const std::vector<ListedEntry>& entries = *listed;
  for (const ListedEntry& entry : entries) {
    const std::string swapped = SwappedCase(entry.nativeName);
    if (swapped == entry.nativeName) continue;
    if (std::any_of(entries.begin(), entries.end(), [&](const ListedEntry& e) { return e.nativeName == swapped; }))
      return false;
    return FoldsByLook(directory.Look(swapped, false).Error());
  }
  return true;
}

}  // namespace

bool NamesFoldCase(COutputDirectory& directory, bool pretend) {
  if (pretend) return LookFolds(directory.Path());
  if (!directory.Make()) return true;
  return ProbeFolds(directory.Descriptor());
}
