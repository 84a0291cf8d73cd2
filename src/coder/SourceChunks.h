#pragma once

#include "platform/FileStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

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
  CSourceChunks(std::FILE* file, const FileStatus* opened, const SourceHead* head = nullptr)
      : m_file(file), m_left(opened != nullptr && opened->size > 0 ? opened->size : -1) {
    if (head != nullptr) m_head = *head;
  }

  // Up to `size` bytes into `buffer`; `got` is 0 at the end. 0, or the error of a read. The head
  // comes as a piece of its own.
  int ReadNext(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (m_head.size > 0) {
      got = std::min(size, m_head.size);
      std::copy(m_head.data, m_head.data + got, static_cast<std::uint8_t*>(buffer));
      m_head.data += got;
      m_head.size -= got;
      if (m_left >= 0) m_left -= static_cast<std::int64_t>(got);
      if (m_left == 0) m_done = true;
      return 0;
    }
    if (m_done) return 0;
    const std::size_t want =
        m_left < 0 ? size : static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(size)));
    errno = 0;
    got = want == 0 ? 0 : std::fread(buffer, 1, want, m_file);
    if (std::ferror(m_file)) return errno != 0 ? errno : EIO;
    if (m_left >= 0) m_left -= static_cast<std::int64_t>(got);
    // Unbuffered reads of a regular file come short only at its end.
    m_done = got < want || m_left == 0 || std::feof(m_file);
    return 0;
  }

 private:
  std::FILE* m_file;
  std::int64_t m_left;
  SourceHead m_head;
  bool m_done = false;
};
