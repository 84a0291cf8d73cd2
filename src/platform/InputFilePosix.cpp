/*
 * Reads with pread, which leaves the descriptor's own offset alone.
 */
#include "platform/InputFile.h"

#include <cerrno>
#include <unistd.h>

Result<std::size_t> CInputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
  if (size == 0) return std::size_t{0};
  const int fd = static_cast<int>(m_native);
  for (;;) {
    const ssize_t read = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (read >= 0) return static_cast<std::size_t>(read);
    // A signal came before any byte was read: the call is repeated, not marked as failed.
    if (errno == EINTR) continue;
    m_failed = true;
    return Fail(errno);
  }
}

void CInputFile::Close() {
  // A moved-from file also holds -1, so its destructor closes nothing.
  if (m_native == -1) return;
  ::close(static_cast<int>(m_native));
  m_native = -1;
  m_position = 0;
}
