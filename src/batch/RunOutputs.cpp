#include "batch/RunOutputs.h"

CRunOutputs::CRunOutputs(wxString rootPath, std::function<bool()> namesFold)
    : m_rootPath(std::move(rootPath)), m_namesFoldQuestion(std::move(namesFold)) {}

bool CRunOutputs::NamesFold() {
  std::call_once(m_asked, [this] { m_namesFold = m_namesFoldQuestion && m_namesFoldQuestion(); });
  return m_namesFold;
}

wxString CRunOutputs::KeyOf(const wxString& path) const {
  if (!m_namesFold) return wxString();
  // Every destination of the run lies below the root; the root's own spelling is the same for
  // all of them.
  wxString relative;
  if (!path.StartsWith(m_rootPath, &relative)) relative = path;
  return FoldedName(relative);
}

bool CRunOutputs::TakenLocked(const wxString& key, const FileIdentity* existing) const {
  if (existing != nullptr && m_files.count({existing->device, existing->inode}) != 0) return true;
  return !key.empty() && m_taken.count(key) != 0;
}

bool CRunOutputs::Take(const wxString& path, const FileIdentity* existing) {
  NamesFold();
  const wxString key = KeyOf(path);
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (TakenLocked(key, existing)) return false;
  if (!key.empty()) m_taken.insert(key);
  return true;
}

void CRunOutputs::Release(const wxString& path) {
  NamesFold();
  const wxString key = KeyOf(path);
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (!key.empty()) m_taken.erase(key);
}

void CRunOutputs::Add(const FileIdentity& file) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_files.emplace(file.device, file.inode);
}

bool CRunOutputs::Contains(const wxString& path, const FileIdentity& existing) {
  NamesFold();
  const wxString key = KeyOf(path);
  const std::lock_guard<std::mutex> hold(m_mutex);
  return TakenLocked(key, &existing);
}
