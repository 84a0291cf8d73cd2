#include "batch/SourceAndDestination.h"

#include <cerrno>

bool OpenSource(const wxString& path, const FileStatus* looked, SourceFile& source) {
  source.path = path;
  if (!ToNativePath(path, source.native)) {
    errno = EILSEQ;
    return false;
  }
  source.file.reset(OpenSourceFile(source.native.c_str(), source.status, looked));
  return source.file != nullptr;
}

Destination LookAtDestination(const wxString& path) {
  Destination destination;
  destination.path = path;
  destination.named = ToNativePath(path, destination.native);
  if (!destination.named) return destination;
  destination.looked = GetFileStatus(destination.native.c_str(), destination.status);
  destination.absent = !destination.looked && errno == ENOENT;
  return destination;
}
