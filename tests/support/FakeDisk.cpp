/*
 * Answers looks, reads and listings from a map of paths to entries, so that links, devices and
 * errors can be set up without touching a disk. The Add functions fill the map and hand back the
 * entry, in which errors or other bytes to read can then be set. The queries change nothing: they
 * turn the path into UTF-8, follow links where their kind of place calls for it, and answer from
 * the entry found. Paths are compared as plain text, so an entry is found only under the exact
 * spelling it was added with.
 */
#include "support/FakeDisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string Utf8(const wxString& path) { return std::string(path.utf8_str()); }

}  // namespace

// Adding a path again starts its entry afresh under a new inode number, so it then counts as
// another file. Parent directories are not added along with it.
CFakeDisk::Entry& CFakeDisk::Add(const std::string& path) {
  Entry& entry = m_entries[path];
  entry = Entry();
  entry.status.identity = {1, m_nextInode++};
  entry.status.permissions = 0644;
  return entry;
}

CFakeDisk::Entry& CFakeDisk::AddFile(const std::string& path, const std::string& bytes, std::int64_t modified) {
  Entry& entry = Add(path);
  entry.status.isRegular = true;
  entry.status.size = static_cast<std::int64_t>(bytes.size());
  entry.status.modified = {modified, 0};
  entry.bytes = bytes;
  return entry;
}

CFakeDisk::Entry& CFakeDisk::AddDirectory(const std::string& path) {
  Entry& entry = Add(path);
  entry.status.isDirectory = true;
  return entry;
}

CFakeDisk::Entry& CFakeDisk::AddDevice(const std::string& path) {
  Entry& entry = Add(path);
  entry.status.identity = {};
  return entry;
}

CFakeDisk::Entry& CFakeDisk::AddLink(const std::string& path, const std::string& target) {
  Entry& entry = Add(path);
  entry.status.isLink = true;
  entry.linkTo = target;
  return entry;
}

const CFakeDisk::Entry* CFakeDisk::Find(const std::string& path) const {
  const auto found = m_entries.find(path);
  return found == m_entries.end() ? nullptr : &found->second;
}

// Follows links only where the whole path is an entry: with "/l" linked to "/d", "/l" gives "/d"
// but "/l/x" stays as it is. A target is looked up as written, not relative to the link. A
// dangling link gives its missing target, which the caller's own lookup then reports.
std::string CFakeDisk::Followed(const std::string& path) const {
  std::string at = path;
  // A loop of links ends as the system ends one.
  for (int hops = 0; hops < 40; ++hops) {
    const Entry* entry = Find(at);
    if (entry == nullptr || entry->linkTo.empty()) return at;
    at = entry->linkTo;
  }
  // Empty tells the caller that no end was reached. A chain of 40 links ends here too, since the
  // 40th hop's target is never looked at.
  return std::string();
}

Result<FileStatus> CFakeDisk::Look(const std::string& path, bool followLinks) const {
  const std::string at = followLinks ? Followed(path) : path;
  if (at.empty()) return Fail(ELOOP, wxString::FromUTF8(path.c_str()));
  const Entry* entry = Find(at);
  if (entry == nullptr) return Fail(ENOENT, wxString::FromUTF8(path.c_str()));
  if (entry->lookError != 0) return Fail(entry->lookError, wxString::FromUTF8(path.c_str()));
  return entry->status;
}

Result<std::size_t> CFakeDisk::Read(const std::string& path, std::uint8_t* buffer, std::size_t size) const {
  const Entry* entry = Find(path);
  if (entry == nullptr) return Fail(ENOENT, wxString::FromUTF8(path.c_str()));
  if (entry->readError != 0) return Fail(entry->readError, wxString::FromUTF8(path.c_str()));
  if (entry->status.isDirectory) return Fail(EISDIR, wxString::FromUTF8(path.c_str()));
  if (!entry->status.isRegular) return Fail(ENXIO, wxString::FromUTF8(path.c_str()));
  // readInstead leaves the status alone, so a read can give bytes that do not match the size a
  // look reported.
  const std::string& bytes = entry->readInstead != nullptr ? *entry->readInstead : entry->bytes;
  const std::size_t got = std::min(size, bytes.size());
  std::memcpy(buffer, bytes.data(), got);
  return got;
}

Result<FileStatus> CFakeDisk::LookAtSource(const SourcePlace& place) const { return Look(Utf8(place.path), true); }

Result<std::size_t> CFakeDisk::ReadSourceStart(const SourcePlace& place, const FileStatus*, std::uint8_t* buffer,
                                               std::size_t size) const {
  const std::string path = Followed(Utf8(place.path));
  if (path.empty()) return Fail(ELOOP, place.path);
  return Read(path, buffer, size);
}

Result<FileStatus> CFakeDisk::LookAtOutput(const OutputPlace& place) const { return Look(Utf8(place.path), false); }

Result<std::size_t> CFakeDisk::ReadOutputStart(const OutputPlace& place, const FileStatus*, std::uint8_t* buffer,
                                               std::size_t size) const {
  const Entry* entry = Find(Utf8(place.path));
  // Never through a link.
  if (entry != nullptr && entry->status.isLink) return Fail(ELOOP, place.path);
  return Read(Utf8(place.path), buffer, size);
}

Result<FileStatus> CFakeDisk::LookAtPath(const wxString& path) const { return Look(Utf8(path), true); }

// With "/l" linked to "/d", "/l/x" is resolved as "/l" to "/d", then "/d" plus "/x". Each part
// reached needs an entry of its own, or the answer is ENOENT, as it is for a loop.
Result<wxString> CFakeDisk::ResolvedPath(const wxString& path) const {
  // Each leading part of the path may be a link.
  const std::string whole = Utf8(path);
  std::string resolved;
  std::size_t from = 0;
  while (from <= whole.size()) {
    const std::size_t slash = whole.find('/', from + 1);
    const std::size_t end = slash == std::string::npos ? whole.size() : slash;
    resolved = Followed(resolved + whole.substr(from, end - from));
    if (resolved.empty() || Find(resolved) == nullptr) return Fail(ENOENT, path);
    if (slash == std::string::npos) break;
    from = slash;
  }
  return wxString::FromUTF8(resolved.c_str());
}

Result<std::vector<std::string>> CFakeDisk::ListNames(const CDirectory&, const wxString& path) const {
  const std::string directory = Followed(Utf8(path));
  const Entry* entry = Find(directory);
  if (entry == nullptr) return Fail(ENOENT, path);
  if (entry->lookError != 0) return Fail(entry->lookError, path);
  std::vector<std::string> names;
  const std::string prefix = directory + "/";
  for (const auto& [at, ignored] : m_entries) {
    // For "/d", the entry "/d/a" gives "a", while "/d/a/b" has a further slash and is left out.
    // The slash ending the prefix keeps "/d2" out.
    if (at.compare(0, prefix.size(), prefix) == 0 && at.find('/', prefix.size()) == std::string::npos)
      names.push_back(at.substr(prefix.size()));
  }
  return names;
}
