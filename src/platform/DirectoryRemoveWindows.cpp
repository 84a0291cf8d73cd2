// The Windows side of CDirectory::RemoveOutput and LookAtSelf. Windows removes the file a handle
// holds, so the file is opened once, checked and removed through that one handle: whatever its
// name leads to meanwhile, nothing else is removed.
#include "platform/Directory.h"
#include "platform/FileStatusWindows.h"
#include "platform/NativePath.h"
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

// Whether the handle holds the entry `name` of the directory `directory` itself. Windows opens a
// link itself (FILE_FLAG_OPEN_REPARSE_POINT), but Wine opens the target of a Linux symbolic link
// to a file whatever the flags and marks nothing; only the path the handle ends at tells: the
// target's own name, in the target's own directory. 0 with `itself` set, or the error.
int HoldsEntryItself(HANDLE handle, const std::string& directory, const std::string& name, bool& itself) {
  itself = false;
  std::wstring finalPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(handle, &finalPath[0], static_cast<DWORD>(finalPath.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return ErrnoFromLastError();
    if (length < finalPath.size()) {
      finalPath.resize(length);
      break;
    }
    finalPath.resize(length);
  }
  const std::size_t separator = finalPath.find_last_of(L'\\');
  std::wstring wideName;
  if (separator == std::wstring::npos || !WideFromNative(name, wideName)) return 0;
  const std::wstring finalName = finalPath.substr(separator + 1);
  // Names compare as Windows compares them, without regard to case.
  if (::CompareStringOrdinal(finalName.c_str(), static_cast<int>(finalName.size()), wideName.c_str(),
                             static_cast<int>(wideName.size()), TRUE) != CSTR_EQUAL)
    return 0;
  // The directory, by identity: the directory's path may be spelt otherwise (a short name, a
  // link the user named).
  const Result<FileStatus> expected = LookAtPath(directory.c_str());
  if (!expected) return expected.Error();
  const Result<FileStatus> found = LookAtPath(NativeFromWide(finalPath.c_str(), separator + 1).c_str());
  if (!found) return found.Error();
  itself = IsSameFile(*expected, *found);
  return 0;
}

}  // namespace

Result<FileStatus> CDirectory::LookAtSelf() const { return LookAtPath(m_path.c_str()); }

Result<Removal> CDirectory::RemoveOutput(const std::string& name, std::size_t headerSize,
                                         const OutputCheck& isOutput, bool pretend) const {
  std::wstring path;
  int error = 0;
  if ((error = ToWin32Path((m_path + name).c_str(), path)) != 0) return Fail(error);
  // The link itself, never its target (FILE_FLAG_OPEN_REPARSE_POINT), with the right to remove it.
  FileStatus status;
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | (headerSize > 0 ? GENERIC_READ : 0);
  const HANDLE handle = OpenEntry(path, access, status, error);
  if (handle == INVALID_HANDLE_VALUE) return error == ENOENT ? Result<Removal>(Removal::kLeft) : Fail(error);
  DWORD attributes = 0;
  std::vector<std::uint8_t> start(headerSize);
  std::size_t got = 0;
  Removal removal = Removal::kRemoved;
  bool failed = false;
  error = 0;
  // Any reparse point is left: one that keeps a file's data elsewhere is a file the tool never
  // writes.
  bool itself = false;
  if (status.isLink || !status.isRegular || !StatusOfHandle(handle, status, &attributes) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    removal = Removal::kLeft;
  } else if ((error = HoldsEntryItself(handle, m_path, name, itself)) != 0) {
    failed = true;
  } else if (!itself) {
    removal = Removal::kLeft;
  } else if ((error = ReadStart(handle, start.data(), headerSize, got)) != 0) {
    failed = true;
  } else if (!isOutput(status, start.data(), got)) {
    removal = Removal::kLeft;
  } else if (!pretend) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
      error = ErrnoFromLastError();
      failed = true;
    }
  }
  ::CloseHandle(handle);
  if (failed) return Fail(error);
  return removal;
}
