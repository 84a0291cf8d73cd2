#include "batch/DiskInterface.h"

#include "platform/Directory.h"
#include "platform/NativePath.h"
#include "platform/OutputDirectory.h"

#include <cerrno>

namespace {

class CSystemDisk final : public DiskInterface {
 public:
  Result<FileStatus> LookAtSource(const SourcePlace& place) const override {
    FileStatus status;
    if (const int error = place.directory->Look(place.name, true, status)) return Fail(error, place.path);
    return status;
  }

  Result<std::size_t> ReadSourceStart(const SourcePlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override {
    std::size_t got = 0;
    if (const int error = place.directory->ReadFileStart(place.name, looked, buffer, size, got))
      return Fail(error, place.path);
    return got;
  }

  Result<FileStatus> LookAtOutput(const OutputPlace& place) const override {
    FileStatus status;
    if (const int error = place.directory->LookAtEntry(place.name, status)) return Fail(error, place.path);
    return status;
  }

  Result<std::size_t> ReadOutputStart(const OutputPlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override {
    std::size_t got = 0;
    if (const int error = place.directory->ReadEntryStart(place.name, buffer, size, got, looked))
      return Fail(error, place.path);
    return got;
  }

  Result<FileStatus> LookAtPath(const wxString& path) const override {
    std::string native;
    if (!ToNativePath(path, native)) return Fail(EILSEQ, path);
    FileStatus status;
    if (const int error = ::LookAtPath(native.c_str(), status)) return Fail(error, path);
    return status;
  }

  Result<wxString> ResolvedPath(const wxString& path) const override {
    std::string native;
    if (!ToNativePath(path, native)) return Fail(EILSEQ, path);
    const std::string resolved = ::ResolvedPath(native);
    wxString shown;
    if (resolved.empty() || !NameFromNative(resolved, shown)) return Fail(ENOENT, path);
    return shown;
  }

  Result<std::vector<std::string>> ListNames(const CDirectory& directory, const wxString& path) const override {
    std::vector<ListedEntry> listed;
    if (const int error = directory.List(listed)) return Fail(error, path);
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (ListedEntry& entry : listed) names.push_back(std::move(entry.nativeName));
    return names;
  }
};

}  // namespace

const DiskInterface& SystemDisk() {
  static const CSystemDisk disk;
  return disk;
}
