// The Windows side of Interrupt.h: a console control handler, and the files it removes.
#include "platform/Interrupt.h"
#include "platform/InterruptWindows.h"

#include <algorithm>

void CPendingFiles::Add(const std::wstring& path) {
  ::EnterCriticalSection(&m_lock);
  m_paths.push_back(path);
  ::LeaveCriticalSection(&m_lock);
}

DWORD CPendingFiles::Finish(const std::wstring& path, const std::wstring& destination, bool move, DWORD moveFlags) {
  ::EnterCriticalSection(&m_lock);
  DWORD error = 0;
  if (move && !::MoveFileExW(path.c_str(), destination.c_str(), moveFlags)) error = ::GetLastError();
  if (!move || error != 0) ::DeleteFileW(path.c_str());
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
  ::LeaveCriticalSection(&m_lock);
  return error;
}

void CPendingFiles::DeleteAllAndHold() {
  ::EnterCriticalSection(&m_lock);
  // Opened with FILE_SHARE_DELETE: the name goes now, the data when the last handle closes.
  for (const std::wstring& path : m_paths) ::DeleteFileW(path.c_str());
  m_paths.clear();
}

CPendingFiles& PendingFiles() {
  static CPendingFiles* const files = new CPendingFiles;
  return *files;
}

namespace {

BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
  PendingFiles().DeleteAllAndHold();
  // The status Windows gives a console program that Ctrl+C ends, for every event, so that a
  // script never takes an interrupted run for a finished one (Wine's default handler ends
  // with 0). Terminated rather than exited: the other threads may hold the C library's locks,
  // which an orderly exit would wait for, and every line is already out.
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void InstallInterruptCleanup() {
  PendingFiles();
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// The console control handler runs on a thread of its own, and ends the process without waiting
// for any other.
void KeepInterruptsOffThisThread() {}
