#include "batch/SourceAndDestination.h"

#include "platform/NativePath.h"

#include <cerrno>

int OpenSource(const CDirectory& directory, const std::string& name, const FileStatus* looked, bool keepAccessTime,
               SourceFile& source) {
  int error = 0;
  source.file = directory.OpenFile(name, source.status, looked, keepAccessTime, error);
  return error;
}

int ReadSourceHead(SourceFile& source) {
  if (source.headRead) return 0;
  // The file's own size, when it tells one, so that a small file is read to its end at once.
  const std::size_t want = source.status.size > 0 && static_cast<std::uint64_t>(source.status.size) < source.head.size()
                               ? static_cast<std::size_t>(source.status.size)
                               : source.head.size();
  if (const int error = source.file.Read(source.head.data(), want, source.headSize)) return error;
  source.headRead = true;
  return 0;
}

int ClassifySource(SourceFile& source, FileFormat::Kind& kind) {
  if (const int error = ReadSourceHead(source)) return error;
  kind = FileFormat::KindOf(source.head.data(), source.headSize);
  return 0;
}

namespace {

bool IsEncrypted(SourceFile& source) {
  FileFormat::Kind kind = FileFormat::Kind::kPlain;
  return ClassifySource(source, kind) == 0 && kind == FileFormat::Kind::kEncrypted;
}

}  // namespace

bool IsEncryptedSource(const CDirectory& directory, const std::string& name) {
  SourceFile source;
  return OpenSource(directory, name, nullptr, false, source) == 0 && IsEncrypted(source);
}

Destination LookAtDestination(std::shared_ptr<COutputDirectory> directory, const std::string& name,
                              const wxString& path) {
  Destination destination;
  destination.path = path;
  if (directory == nullptr) return destination;
  destination.directory = std::move(directory);
  destination.name = name;
  destination.named = true;
  const int error = destination.directory->LookAtEntry(name, destination.status);
  destination.present = error == 0;
  destination.lookError = error == ENOENT ? 0 : error;
  return destination;
}

bool IsSourceItself(const Destination& destination, const FileStatus& source) {
  if (!destination.present) return false;
  if (!destination.status.isLink) return IsSameFile(source, destination.status);
  // A link is replaced, not written through; but one that leads to the source is a mistake.
  FileStatus target;
  std::string native;
  return ToNativePath(destination.path, native) && LookAtPath(native.c_str(), target) == 0 &&
         IsSameFile(source, target);
}
