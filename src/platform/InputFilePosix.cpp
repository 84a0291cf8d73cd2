#include "platform/InputFile.h"

#include <cerrno>
#include <unistd.h>

int CInputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (size == 0) return 0;
  const int fd = static_cast<int>(m_native);
  for (;;) {
    const ssize_t read = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno == EINTR) continue;
    m_failed = true;
    return errno;
  }
}

void CInputFile::Close() {
  if (m_native == -1) return;
  ::close(static_cast<int>(m_native));
  m_native = -1;
  m_position = 0;
}
