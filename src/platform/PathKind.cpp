#include "platform/PathKind.h"

#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <string>

PathKind KindOfPath(const wxString& path) {
  std::string native;
  FileStatus status;
  if (!ToNativePath(path, native)) return PathKind::kNothing;
  const int error = LookAtPath(native.c_str(), status);
  if (error == ENOENT) {
    // A link that leads nowhere still stands in the way of its name.
    std::string directory;
    std::string name;
    SplitNativePath(native, directory, name);
    CDirectory parent;
    FileStatus link;
    const bool linkThere = !name.empty() && parent.Open(directory) == 0 && parent.Look(name, false, link) == 0;
    return linkThere ? PathKind::kOther : PathKind::kNothing;
  }
  if (error != 0) return PathKind::kNothing;
  if (status.isDirectory) return PathKind::kDirectory;
  return status.isRegular ? PathKind::kFile : PathKind::kOther;
}
