#pragma once
// The temporary files of unfinished writes, which the console control handler deletes. Used only
// inside the Windows platform code.

#include <windows.h>

#include <string>
#include <vector>

// The console control handler runs on a thread of its own while the run goes on: it deletes the
// files under the lock and keeps the lock until the process ends, so no new temporary file
// appears and no file is moved into place after it.
class CPendingFiles {
 public:
  CPendingFiles() { ::InitializeCriticalSection(&m_lock); }
  CPendingFiles(const CPendingFiles&) = delete;
  CPendingFiles& operator=(const CPendingFiles&) = delete;

  void Add(const std::wstring& path);
  // Moves the file into place (or deletes it when `move` is false or the move fails) and
  // forgets it, in one step as the handler sees it. The Win32 error of a failed move, else 0.
  DWORD Finish(const std::wstring& path, const std::wstring& destination, bool move, DWORD moveFlags);
  void DeleteAllAndHold();

 private:
  CRITICAL_SECTION m_lock;
  std::vector<std::wstring> m_paths;
};

// Never destroyed: the handler may still use it while the process exits.
CPendingFiles& PendingFiles();
