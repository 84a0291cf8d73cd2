#include "platform/Secrets.h"

#include <windows.h>

// Windows writes no core files; crash dumps come only from a debugger or from Windows Error
// Reporting when an administrator has asked for local dumps. Keeping the process out of the
// error reporting dialog (and so of its dump) is what is left to do.
void KeepMemoryPrivate() { ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX); }

void WipeMemory(void* data, std::size_t size) { ::SecureZeroMemory(data, size); }
