/*
 * Moves ownership of an open directory, leaving one object to close it.
 */
#include "platform/Directory.h"

#include <utility>

CDirectory::CDirectory(CDirectory&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
  other.m_fd = -1;
}

CDirectory& CDirectory::operator=(CDirectory&& other) noexcept {
  // Moving onto itself would close the descriptor it keeps.
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

CDirectory::~CDirectory() { Close(); }
