#pragma once

#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// Reads an open source piece by piece. Given what the source was when it was opened, reading
// stops at that size: the change check after the reads (IsUnchanged) tells whether the file grew
// or shrank meanwhile, and a small file then takes one read instead of two. A size of 0, which
// some system files report whatever they hold, is read to the end.
// The first bytes of a source, read already (to tell what the source is) and handed on so that
// they are not read twice. A multiple of the cipher's 8-byte block unless it is the whole file.
struct SourceHead {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

class CSourceChunks {
 public:
  // With `head`, the file's position is just after those bytes, which come first.
  CSourceChunks(CInputFile& file, const FileStatus* opened, const SourceHead* head = nullptr)
      : m_file(file), m_left(opened != nullptr && opened->size > 0 ? opened->size : -1) {
    if (head != nullptr) m_head = *head;
  }

  // Up to `size` bytes into `buffer`: the number read, 0 at the end. The head comes as a piece
  // of its own.
  Result<std::size_t> ReadNext(void* buffer, std::size_t size) {
    if (m_head.size > 0) {
      const std::size_t got = std::min(size, m_head.size);
      std::copy(m_head.data, m_head.data + got, static_cast<std::uint8_t*>(buffer));
      m_head.data += got;
      m_head.size -= got;
      if (m_left >= 0) m_left -= static_cast<std::int64_t>(got);
      if (m_left == 0) m_done = true;
      return got;
    }
    if (m_done) return std::size_t{0};
    const std::size_t want =
        m_left < 0 ? size : static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(size)));
    Result<std::size_t> got = m_file.Read(buffer, want);
    if (!got) return got;
    if (m_left >= 0) m_left -= static_cast<std::int64_t>(*got);
    // Reads of a regular file come short only at its end.
    m_done = *got < want || m_left == 0;
    return got;
  }

 private:
  CInputFile& m_file;
  std::int64_t m_left;
  SourceHead m_head;
  bool m_done = false;
};

// Room for the pieces of one source. A file of up to 32 KiB is read into the stack in one piece:
// a heap buffer would cost more than its encryption. A larger one (or one that tells no size) is
// read 256 KiB at a time, one read and one write per chunk, into a buffer on the heap.
class CChunkBuffer {
 public:
  static constexpr std::size_t kSmall = 32 * 1024;
  static constexpr std::size_t kLarge = 256 * 1024;
  // Both hold whole 8-byte cipher blocks, so only the last piece can end inside one.
  static_assert(kSmall % 8 == 0 && kLarge % 8 == 0, "chunks hold whole blocks");

  explicit CChunkBuffer(const FileStatus* opened) {
    if (opened == nullptr || opened->size <= 0 || opened->size > static_cast<std::int64_t>(kSmall))
      m_large.reset(new std::uint8_t[kLarge]);
  }
  std::uint8_t* Data() { return m_large ? m_large.get() : m_small; }
  std::size_t Size() const { return m_large ? kLarge : kSmall; }

 private:
  std::uint8_t m_small[kSmall];
  std::unique_ptr<std::uint8_t[]> m_large;
};
