// Holds a file open the way an editor or a loader that has it in use does, sharing it with no one,
// so that the Windows tests can meet a destination another program holds (run under Wine).
// Usage: hold_file PATH SECONDS. Prints "held" once the file is open, then keeps it open for
// SECONDS and exits 0; exits 1 if it cannot open the file.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const HANDLE handle =
      ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    std::printf("cannot open: %lu\n", ::GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000);
  ::CloseHandle(handle);
  return 0;
}
