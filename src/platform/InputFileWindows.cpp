#include "platform/InputFile.h"

#include "platform/WindowsSupport.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

Result<std::size_t> CInputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
  if (size == 0) return std::size_t{0};
  // One ReadFile reads at most 4 GiB minus one; callers read far less.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 0xFFFFFFFFu));
  // The offset travels with the call: the handle's own position plays no part.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD read = 0;
  if (::ReadFile(reinterpret_cast<HANDLE>(m_native), buffer, want, &read, &at) != 0)
    return static_cast<std::size_t>(read);
  const DWORD error = ::GetLastError();
  // Reading from the end of the file or past it is the end, not a failure.
  if (error == ERROR_HANDLE_EOF) return std::size_t{0};
  m_failed = true;
  return Fail(ErrnoFromWin32(error));
}

void CInputFile::Close() {
  if (m_native == -1) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
  m_native = -1;
  m_position = 0;
}
