#include "batch/RunOutputs.h"

#include "platform/OutputDirectory.h"

#include <wx/filename.h>

#include <algorithm>

namespace {

// How far before the run's start a file this run wrote may seem to have changed: FAT keeps its
// times to two seconds, and the kernel stamps files from a clock that may lag the one the start
// is read from by a tick.
constexpr std::int64_t kChangeTimeSlackSeconds = 2;

// FNV-1a, 64 bits, over the name's characters.
std::uint64_t NameHash(const wxString& name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wxUniChar character : name) {
    hash ^= static_cast<std::uint64_t>(character.GetValue());
    hash *= 1099511628211ULL;
  }
  return hash;
}

bool Holds(const std::weak_ptr<COutputDirectory>& holder, const std::shared_ptr<COutputDirectory>& directory) {
  return !holder.owner_before(directory) && !directory.owner_before(holder);
}

}  // namespace

CRunOutputs::CRunOutputs(wxString rootPath, std::function<bool()> namesFold, FileTime started)
    : m_rootPath(std::move(rootPath)), m_started(started), m_namesFoldQuestion(std::move(namesFold)) {}

bool CRunOutputs::NamesFold() {
  std::call_once(m_asked, [this] { m_namesFold = m_namesFoldQuestion && m_namesFoldQuestion(); });
  return m_namesFold;
}

CRunOutputs::Place CRunOutputs::PlaceOf(const wxString& path) const {
  // Every destination of the run lies below the root; the root's own spelling is the same for
  // all of them.
  wxString relative;
  if (!path.StartsWith(m_rootPath, &relative)) relative = path;
  if (m_namesFold) relative = FoldedName(relative);
  const std::size_t separator = relative.find_last_of(wxFileName::GetPathSeparators());
  const std::size_t nameStart = separator == wxString::npos ? 0 : separator + 1;
  return Place{relative.substr(0, nameStart), relative.substr(nameStart)};
}

CRunOutputs::Directory& CRunOutputs::DirectoryLocked(const wxString& key,
                                                     const std::shared_ptr<COutputDirectory>& directory) {
  auto found = m_directories.find(key);
  if (found == m_directories.end()) {
    // A new directory is the moment to let go of the ones whose work is done.
    FinishDoneLocked();
    found = m_directories.emplace(key, Directory()).first;
    const auto done = m_doneNames.find(key);
    if (done != m_doneNames.end()) {
      found->second.takenBefore = std::move(done->second);
      m_doneNames.erase(done);
    }
  }
  Directory& entry = found->second;
  if (directory == nullptr) {
    entry.lasting = true;
  } else if (std::none_of(entry.holders.begin(), entry.holders.end(),
                          [&directory](const std::weak_ptr<COutputDirectory>& holder) {
                            return Holds(holder, directory);
                          })) {
    entry.holders.push_back(directory);
  }
  return entry;
}

void CRunOutputs::FinishDoneLocked() {
  bool finished = false;
  for (auto it = m_directories.begin(); it != m_directories.end();) {
    Directory& entry = it->second;
    const bool held = entry.lasting || std::any_of(entry.holders.begin(), entry.holders.end(),
                                                   [](const std::weak_ptr<COutputDirectory>& holder) {
                                                     return !holder.expired();
                                                   });
    // A directory written into whose identity is unknown could not be told when met again: it
    // stays as it is.
    if (held || (!entry.written.empty() && !entry.identified)) {
      ++it;
      continue;
    }
    for (const Identity& file : entry.written) {
      const auto written = m_written.find(file);
      if (written != m_written.end()) m_written.erase(written);
    }
    if (!entry.written.empty()) {
      const wxString key = m_namesFold ? it->first : wxString();
      const auto mark = m_doneIdentities.emplace(entry.identity, DoneMark{key, false});
      if (!mark.second && mark.first->second.key != key) mark.first->second.severalKeys = true;
      // Another path to the same directory, at work now, may still meet the files forgotten here.
      for (auto& other : m_directories) {
        if (other.second.identified && other.second.identity == entry.identity) other.second.metAgain = true;
      }
    }
    // Where names fold, another spelling of the directory's path may come later: the names taken
    // there stay, as they are all that tells which of its files this run wrote.
    if (m_namesFold && !(entry.taken.empty() && entry.takenBefore.empty())) {
      std::vector<std::uint64_t> names = std::move(entry.takenBefore);
      for (const wxString& name : entry.taken) names.push_back(NameHash(name));
      std::sort(names.begin(), names.end());
      names.erase(std::unique(names.begin(), names.end()), names.end());
      names.shrink_to_fit();
      m_doneNames[it->first] = std::move(names);
    }
    it = m_directories.erase(it);
    finished = true;
  }
  if (!finished) return;
  // What was taken in a directory no work holds under any path is written, or was given back.
  for (auto taken = m_takenIn.begin(); taken != m_takenIn.end();) {
    const bool atWork = std::any_of(m_directories.begin(), m_directories.end(), [&taken](const auto& other) {
      return other.second.identified && other.second.identity == taken->first;
    });
    taken = atWork ? std::next(taken) : m_takenIn.erase(taken);
  }
}

void CRunOutputs::Identify(const wxString& key, const std::shared_ptr<COutputDirectory>& directory) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (DirectoryLocked(key, directory).identified) return;
  }
  const Result<FileIdentity> identified = directory->Identify();
  if (!identified) return;
  const FileIdentity& identity = *identified;
  const std::lock_guard<std::mutex> hold(m_mutex);
  // Still there: the caller's directory object holds it.
  Directory& entry = DirectoryLocked(key, directory);
  entry.identified = true;
  entry.identity = {identity.device, identity.inode};
  const auto mark = m_doneIdentities.find(entry.identity);
  if (mark != m_doneIdentities.end()) {
    const bool sameFoldedPath = m_namesFold && !mark->second.severalKeys && mark->second.key == key;
    if (!sameFoldedPath) entry.metAgain = true;
  }
}

bool CRunOutputs::MayBeThisRuns(const FileStatus& existing) const {
  // Where the look cannot tell when the file last changed, it may be.
  if (existing.changed == FileTime()) return true;
  FileTime since = m_started;
  since.seconds -= kChangeTimeSlackSeconds;
  return !(existing.changed < since);
}

bool CRunOutputs::TakenLocked(const Directory& directory, const wxString& name, const FileStatus* existing) const {
  if (m_namesFold && (directory.taken.count(name) != 0 ||
                      std::binary_search(directory.takenBefore.begin(), directory.takenBefore.end(), NameHash(name))))
    return true;
  if (directory.identified) {
    const auto taken = m_takenIn.find(directory.identity);
    if (taken != m_takenIn.end() && taken->second.count(name) != 0) return true;
  }
  if (existing == nullptr) return false;
  if (m_written.count({existing->identity.device, existing->identity.inode}) != 0) return true;
  // Which files this run wrote there is forgotten; whatever changed since the run began may be one.
  return directory.metAgain && MayBeThisRuns(*existing);
}

bool CRunOutputs::Take(const wxString& path, const FileStatus* existing,
                       const std::shared_ptr<COutputDirectory>& directory) {
  NamesFold();
  const Place place = PlaceOf(path);
  // Once per directory, and only once it exists: no other path can lead to one this run is yet
  // to make.
  if (directory != nullptr) Identify(place.directory, directory);
  const std::lock_guard<std::mutex> hold(m_mutex);
  Directory& entry = DirectoryLocked(place.directory, directory);
  if (TakenLocked(entry, place.name, existing)) return false;
  if (entry.identified) m_takenIn[entry.identity].insert(place.name);
  if (m_namesFold) entry.taken.insert(place.name);
  return true;
}

void CRunOutputs::Release(const wxString& path) {
  NamesFold();
  const Place place = PlaceOf(path);
  const std::lock_guard<std::mutex> hold(m_mutex);
  const auto found = m_directories.find(place.directory);
  if (found == m_directories.end()) return;
  found->second.taken.erase(place.name);
  if (!found->second.identified) return;
  const auto taken = m_takenIn.find(found->second.identity);
  if (taken != m_takenIn.end()) taken->second.erase(place.name);
}

void CRunOutputs::Add(const wxString& path, const FileIdentity& file,
                      const std::shared_ptr<COutputDirectory>& directory) {
  NamesFold();
  const Place place = PlaceOf(path);
  // The mark the directory leaves when its work is done is its identity.
  if (directory != nullptr) Identify(place.directory, directory);
  const std::lock_guard<std::mutex> hold(m_mutex);
  Directory& entry = DirectoryLocked(place.directory, directory);
  entry.written.emplace_back(file.device, file.inode);
  m_written.emplace(file.device, file.inode);
}

bool CRunOutputs::Contains(const wxString& path, const FileStatus& existing,
                           const std::shared_ptr<COutputDirectory>& directory) {
  NamesFold();
  const Place place = PlaceOf(path);
  if (directory != nullptr) Identify(place.directory, directory);
  const std::lock_guard<std::mutex> hold(m_mutex);
  return TakenLocked(DirectoryLocked(place.directory, directory), place.name, &existing);
}
