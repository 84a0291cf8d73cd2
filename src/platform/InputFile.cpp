/*
 * Moves an open file between objects and reads on from a kept position, relying on each system's
 * ReadAt and Close.
 */
#include "platform/InputFile.h"

#include <utility>

// What is the same on every system: moving the file and its position.

CInputFile::CInputFile(CInputFile&& other) noexcept
    : m_native(std::exchange(other.m_native, -1)),
      m_position(std::exchange(other.m_position, 0)),
      m_failed(other.m_failed.exchange(false)) {}

CInputFile& CInputFile::operator=(CInputFile&& other) noexcept {
  if (this != &other) {
    // Closed first, or the descriptor held so far would leak.
    Close();
    m_native = std::exchange(other.m_native, -1);
    m_position = std::exchange(other.m_position, 0);
    m_failed = other.m_failed.exchange(false);
  }
  return *this;
}

Result<std::size_t> CInputFile::Read(void* buffer, std::size_t size) {
  Result<std::size_t> got = ReadAt(m_position, buffer, size);
  // A failed read leaves the position where it was.
  if (got) m_position += static_cast<std::int64_t>(*got);
  return got;
}
