#pragma once
// A file opened for reading, read in whole pieces straight into the caller's buffer: no stream
// and no buffer of its own, so each read is one system call. Every read names its offset
// (pread, or ReadFile with an offset), so going back to the start costs nothing.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Result.h"

class CInputFile {
 public:
  CInputFile() = default;
  // Takes over an open descriptor (a HANDLE on Windows); -1 (INVALID_HANDLE_VALUE) is none.
  explicit CInputFile(std::intptr_t native) : m_native(native) {}
  CInputFile(CInputFile&& other) noexcept;
  CInputFile& operator=(CInputFile&& other) noexcept;
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;
  ~CInputFile() { Close(); }

  bool IsOpen() const { return m_native != -1; }
  // Up to `size` bytes from the current position, which moves past them: the number read, 0 at
  // the end. A regular file gives fewer bytes only at its end. A failure also marks the file as
  // failed.
  Result<std::size_t> Read(void* buffer, std::size_t size);
  // The same from `offset`, leaving the position alone; several threads may read at once.
  Result<std::size_t> ReadAt(std::int64_t offset, void* buffer, std::size_t size);
  // Back to the start, for a second reading.
  void Rewind() { m_position = 0; }
  // Whether any read failed.
  bool Failed() const { return m_failed.load(std::memory_order_relaxed); }
  void Close();
  // The descriptor (HANDLE), for the platform files.
  std::intptr_t Native() const { return m_native; }

 private:
  std::intptr_t m_native = -1;
  std::int64_t m_position = 0;
  std::atomic<bool> m_failed{false};
};
