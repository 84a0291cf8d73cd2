#include "batch/SourceAndDestination.h"

#include <cerrno>

bool OpenSource(SourceFile& source, const FileStatus* looked) {
  source.file.reset(OpenSourceFile(source.native.c_str(), source.status, looked));
  return source.file != nullptr;
}

bool OpenSource(const wxString& path, const FileStatus* looked, SourceFile& source) {
  source.path = path;
  if (!ToNativePath(path, source.native)) {
    errno = EILSEQ;
    return false;
  }
  return OpenSource(source, looked);
}

Destination LookAtDestination(const wxString& path, const std::string& native) {
  Destination destination;
  destination.path = path;
  destination.native = native;
  destination.named = true;
  destination.looked = GetFileStatus(destination.native.c_str(), destination.status);
  destination.absent = !destination.looked && errno == ENOENT;
  return destination;
}

Destination LookAtDestination(const wxString& path) {
  std::string native;
  if (ToNativePath(path, native)) return LookAtDestination(path, native);
  Destination destination;
  destination.path = path;
  return destination;
}
