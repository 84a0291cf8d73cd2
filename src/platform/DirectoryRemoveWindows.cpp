// The Windows side of CDirectory::RemoveOutput and LookAtSelf. Windows removes the file a handle
// holds, so the file is opened once, checked and removed through that one handle: whatever its
// name leads to meanwhile, nothing else is removed.
#include "platform/Directory.h"
#include "platform/FileStatusWindows.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Up to `size` bytes from the start of the file, which the handle has just opened.
int ReadStart(HANDLE handle, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 1 << 20));
    if (!::ReadFile(handle, buffer + got, want, &read, nullptr)) return ErrnoFromLastError();
    if (read == 0) break;
    got += read;
  }
  return 0;
}

}  // namespace

int CDirectory::LookAtSelf(FileStatus& status) const { return LookAtPath(m_path.c_str(), status); }

Removal CDirectory::RemoveOutput(const std::string& name, std::size_t headerSize, const OutputCheck& isOutput,
                                 bool pretend, int& error) const {
  std::wstring path;
  if ((error = ToWin32Path((m_path + name).c_str(), path)) != 0) return Removal::kFailed;
  // The link itself, never its target (FILE_FLAG_OPEN_REPARSE_POINT), with the right to remove it.
  FileStatus status;
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | (headerSize > 0 ? GENERIC_READ : 0);
  const HANDLE handle = OpenEntry(path, access, status, error);
  if (handle == INVALID_HANDLE_VALUE) return error == ENOENT ? Removal::kLeft : Removal::kFailed;
  DWORD attributes = 0;
  std::vector<std::uint8_t> start(headerSize);
  std::size_t got = 0;
  Removal removal = Removal::kRemoved;
  error = 0;
  // Any reparse point is left: one that keeps a file's data elsewhere is a file the tool never
  // writes.
  if (status.isLink || !status.isRegular || !StatusOfHandle(handle, status, &attributes) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    removal = Removal::kLeft;
  } else if ((error = ReadStart(handle, start.data(), headerSize, got)) != 0) {
    removal = Removal::kFailed;
  } else if (!isOutput(start.data(), got)) {
    removal = Removal::kLeft;
  } else if (!pretend) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
      error = ErrnoFromLastError();
      removal = Removal::kFailed;
    }
  }
  ::CloseHandle(handle);
  return removal;
}
