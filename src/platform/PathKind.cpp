/*
 * Classifies a path by one look that follows links; only when that gives ENOENT is the name looked
 * up in its parent directory, to tell a dangling link from nothing.
 */
#include "platform/PathKind.h"

#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <string>

PathKind KindOfPath(const wxString& path) {
  std::string native;
  if (!ToNativePath(path, native)) return PathKind::kNothing;
  const Result<FileStatus> status = LookAtPath(native.c_str());
  if (status.Error() == ENOENT) {
    // A link that leads nowhere still stands in the way of its name.
    std::string directory;
    std::string name;
    SplitNativePath(native, directory, name);
    CDirectory parent;
    // The order matters: the name is looked up only in a parent that opened, and otherwise the
    // answer is kNothing.
    const bool linkThere = !name.empty() && parent.Open(directory) && parent.Look(name, false);
    return linkThere ? PathKind::kOther : PathKind::kNothing;
  }
  if (!status) return PathKind::kNothing;
  if (status->isDirectory) return PathKind::kDirectory;
  return status->isRegular ? PathKind::kFile : PathKind::kOther;
}
