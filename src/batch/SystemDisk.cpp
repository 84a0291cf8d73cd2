/*
 * Answers the questions of DiskInterface from the real file system. Questions about a place go to
 * the directory object it holds, by entry name; those about a whole path first need its native
 * form. Results are tied to the path as shown, so that a failure can name it. The class has no
 * state of its own.
 */
#include "batch/DiskInterface.h"

#include "platform/Directory.h"
#include "platform/NativePath.h"
#include "platform/OutputDirectory.h"

#include <cerrno>

namespace {

class CSystemDisk final : public DiskInterface {
 public:
  Result<FileStatus> LookAtSource(const SourcePlace& place) const override {
    return place.directory->Look(place.name, true).At(place.path);
  }

  Result<std::size_t> ReadSourceStart(const SourcePlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override {
    return place.directory->ReadFileStart(place.name, looked, buffer, size).At(place.path);
  }

  Result<FileStatus> LookAtOutput(const OutputPlace& place) const override {
    return place.directory->LookAtEntry(place.name).At(place.path);
  }

  Result<std::size_t> ReadOutputStart(const OutputPlace& place, const FileStatus* looked, std::uint8_t* buffer,
                                      std::size_t size) const override {
    return place.directory->ReadEntryStart(place.name, buffer, size, looked).At(place.path);
  }

  Result<FileStatus> LookAtPath(const wxString& path) const override {
    std::string native;
    // A path with no native form fails with EILSEQ before the system is asked.
    if (!ToNativePath(path, native)) return Fail(EILSEQ, path);
    // The `::` is needed: without it the name would find this member, not the platform function.
    return ::LookAtPath(native.c_str()).At(path);
  }

  Result<wxString> ResolvedPath(const wxString& path) const override {
    std::string native;
    if (!ToNativePath(path, native)) return Fail(EILSEQ, path);
    const std::string resolved = ::ResolvedPath(native);
    wxString shown;
    // An empty answer means the path could not be resolved. That, and a resolved path that cannot
    // be shown as text, both fail with ENOENT.
    if (resolved.empty() || !NameFromNative(resolved, shown)) return Fail(ENOENT, path);
    return shown;
  }

  Result<std::vector<std::string>> ListNames(const CDirectory& directory, const wxString& path) const override {
    Result<std::vector<ListedEntry>> listed = directory.List();
    // The failure is put into a Result of the returned type first, since `listed` holds entries,
    // not names.
    if (!listed) return Result<std::vector<std::string>>(listed.Why()).At(path);
    std::vector<std::string> names;
    names.reserve(listed->size());
    for (ListedEntry& entry : *listed) names.push_back(std::move(entry.nativeName));
    return names;
  }
};

}  // namespace

const DiskInterface& SystemDisk() {
  // Made on the first call, which the language guards between threads, and shared by all callers.
  static const CSystemDisk disk;
  return disk;
}
