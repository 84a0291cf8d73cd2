// The Windows side of COutputDirectory::RemoveLeftovers.
//
// A process ended from outside (Task Manager, a power cut) cannot remove its temporary files.
// Their names hold the id of the process that made them: the writer is gone when no process has
// that id, when the one that has it has ended, or when it was created after the file was last
// written, since ids are used again.
#include "platform/OutputDirectory.h"

#include "platform/LeftoverName.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {

// FILETIME counts 100 ns steps since 1601-01-01; FileTime counts seconds from 1970-01-01.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

std::int64_t Ticks(const FileTime& time) {
  return (time.seconds + kSecondsFrom1601To1970) * kTicksPerSecond + time.nanoseconds / 100;
}

// True when the process that wrote a file last at `written` can no longer be running.
bool WriterIsGone(std::uint32_t process, const FILETIME& written) {
  if (process == 0 || process == ::GetCurrentProcessId()) return false;
  const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  bool gone = false;
  DWORD exitCode = 0;
  FILETIME created, exited, kernel, user;
  if (::GetExitCodeProcess(handle, &exitCode) && exitCode != STILL_ACTIVE) {
    gone = true;
  } else if (::GetProcessTimes(handle, &created, &exited, &kernel, &user)) {
    // A second of margin, as on other systems.
    gone = Ticks(created) > Ticks(written) + kTicksPerSecond;
  }
  ::CloseHandle(handle);
  return gone;
}

}  // namespace

std::vector<std::string> COutputDirectory::RemoveLeftovers(bool pretend, const FileTime& before) {
  std::vector<std::string> removed;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_leftoversTaken) return removed;
    m_leftoversTaken = true;
    if (LookLocked() != 0 || !m_existed) return removed;
  }
  std::wstring pattern;
  if (ToWin32Path((Path() + ".lspencrypt-*.tmp").c_str(), pattern) != 0) return removed;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return removed;
  do {
    // Only a plain file: never a folder, and never a link, whose target would be what goes.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const std::string name = NativeFromWide(found.cFileName, std::wcslen(found.cFileName));
    std::uint32_t process = 0;
    // Written since this run started: another run is at work here.
    if (!ProcessOfTemporaryName(name, process) || Ticks(found.ftLastWriteTime) >= Ticks(before)) continue;
    if (!WriterIsGone(process, found.ftLastWriteTime)) continue;
    std::wstring path;
    if (ToWin32Path((Path() + name).c_str(), path) != 0) continue;
    if (pretend || ::DeleteFileW(path.c_str())) removed.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return removed;
}
