/*
 * Opens sources, reads their first bytes to tell what they are, and looks at destinations before
 * anything is written. An opened source carries its head with it, so classifying it and later
 * reading it share one read. A destination is looked at once, and the result is passed on to the
 * later checks. Failures come back as values for the caller to report.
 */
#include "batch/SourceAndDestination.h"

#include <cerrno>

Status OpenSource(const CDirectory& directory, const std::string& name, const FileStatus* looked,
                  bool keepAccessTime, SourceFile& source) {
  Result<CInputFile> file = directory.OpenFile(name, source.status, looked, keepAccessTime);
  if (!file) return file.Why();
  source.file = std::move(*file);
  return Status();
}

Status ReadSourceHead(SourceFile& source) {
  // Callers may have read the head already; the first successful read is kept.
  if (source.headRead) return Status();
  // The file's own size, when it tells one, so that a small file is read to its end at once.
  const std::size_t want = source.status.size > 0 && static_cast<std::uint64_t>(source.status.size) < source.head.size()
                               ? static_cast<std::size_t>(source.status.size)
                               : source.head.size();
  // A 100-byte file asks for 100 bytes, one of 4096 or more for 4096. A size of 0 also asks for
  // the full 4096, since it may only mean that the size is not told.
  const Result<std::size_t> got = source.file.Read(source.head.data(), want);
  if (!got) return got.Why();
  // Set only after a successful read: a failed one leaves headRead false, so the next call tries
  // again.
  source.headSize = *got;
  source.headRead = true;
  return Status();
}

Result<FileFormat::Kind> ClassifySource(SourceFile& source) {
  if (Status read = ReadSourceHead(source); !read) return read.Why();
  return FileFormat::KindOf(source.head.data(), source.headSize);
}

bool IsEncryptedSource(const DiskInterface& disk, const SourcePlace& source, const FileStatus* looked) {
  std::uint8_t start[FileFormat::kBodyOffset];
  const Result<std::size_t> got = disk.ReadSourceStart(source, looked, start, sizeof start);
  // A failed read answers false. Only the bytes got are passed on, as a short file leaves the rest
  // of `start` unset.
  return got && FileFormat::IsEncryptedFile(start, *got);
}

Destination LookAtDestination(const DiskInterface& disk, std::shared_ptr<COutputDirectory> directory,
                              const std::string& name, const wxString& path) {
  Destination destination;
  destination.path = path;
  if (directory == nullptr) return destination;
  destination.directory = std::move(directory);
  destination.name = name;
  destination.named = true;
  // PlaceOf reads the directory and name from `destination`, so both must be set by now.
  const Result<FileStatus> looked = disk.LookAtOutput(PlaceOf(destination));
  destination.present = looked.Ok();
  if (looked) destination.status = *looked;
  // Nothing there (ENOENT) leaves `look` a success; EACCES, say, is kept in it. `present` is false
  // in both cases, so callers must check `look` too before taking the name as free.
  if (!looked && looked.Error() != ENOENT) destination.look = looked.Why();
  return destination;
}

OutputPlace PlaceOf(const Destination& destination) {
  // The directory goes in as a bare pointer, so `destination` must outlive the use of the place.
  return OutputPlace{destination.directory.get(), destination.name, destination.path};
}

bool IsSourceItself(const DiskInterface& disk, const Destination& destination, const FileStatus& source) {
  if (!destination.present) return false;
  if (!destination.status.isLink) return IsSameFile(source, destination.status);
  // A link is replaced, not written through; but one that leads to the source is a mistake.
  const Result<FileStatus> target = disk.LookAtPath(destination.path);
  // A link whose target cannot be looked at counts as not the source.
  return target && IsSameFile(source, *target);
}
