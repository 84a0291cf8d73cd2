#include "platform/OutputDirectory.h"

#include "platform/NativePath.h"

#include <cerrno>

// The state every system shares: a directory is looked at once, made at most once, and a level
// below one that was not there is known to be absent without asking.

COutputDirectory::COutputDirectory(std::string path, bool makeMissing)
    : m_path(NativeWithSeparator(std::move(path))), m_makeMissing(makeMissing) {}

COutputDirectory::COutputDirectory(std::shared_ptr<COutputDirectory> parent, std::string name)
    : m_parent(std::move(parent)), m_name(std::move(name)), m_path(m_parent->Path() + m_name + kNativeSeparator) {}

Result<bool> COutputDirectory::Look() {
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (const int error = LookLocked()) return Fail(error);
  return m_existed;
}

int COutputDirectory::LookLocked() {
  if (m_looked) return m_lookError;
  m_looked = true;
  int error = 0;
  if (m_parent == nullptr) {
    // The user named it: a link here is followed.
    error = LookAtRoot();
  } else {
    const Result<bool> parentExists = m_parent->Look();
    error = parentExists.Error();
    // Below a level that was not there, nothing can be there that this run did not make.
    if (parentExists && !*parentExists) error = ENOENT;
    if (error == 0) error = LookAtLevel();
  }
  m_existed = error == 0;
  m_lookError = error == ENOENT ? 0 : error;
  return m_lookError;
}

Status COutputDirectory::Make(bool pretend) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return StatusOf(MakeLocked(pretend));
}

int COutputDirectory::MakeLocked(bool pretend) {
  if (m_made) return 0;
  if (const int error = LookLocked()) return error;
  if (pretend) {
    if (!m_existed) return m_parent != nullptr ? m_parent->Make(true).Error() : m_makeMissing ? 0 : ENOENT;
    return CheckWritable();
  }
  if (m_parent == nullptr) {
    if (!m_existed && !m_makeMissing) return ENOENT;
    if (const int error = MakeRoot()) return error;
  } else {
    if (const int error = m_parent->Make(false).Error()) return error;
    if (const int error = MakeLevel()) return error;
  }
  m_made = true;
  return 0;
}
