// The Windows side of Environment.h: the wide environment, read as UTF-8.
#include "platform/Environment.h"
#include "platform/WindowsSupport.h"

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace {

// Every value GetEnvironmentValue ever returned stays where it is, until it is scrubbed.
std::deque<std::string>& EnvironmentCopies() {
  static std::deque<std::string> values;
  return values;
}

}  // namespace

const char* GetEnvironmentValue(const char* name) {
  std::deque<std::string>& values = EnvironmentCopies();
  std::wstring wideName;
  if (!WideFromNative(name, wideName)) return nullptr;
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), &value[0], static_cast<DWORD>(value.size()));
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
    if (length < value.size()) {
      values.push_back(NativeFromWide(value.c_str(), length));
      return values.back().c_str();
    }
    value.resize(length);
  }
}

void ScrubEnvironmentVariable(const char* name) {
  std::wstring wideName;
  if (!WideFromNative(name, wideName)) return;
  ::SetEnvironmentVariableW(wideName.c_str(), nullptr);
  // The C runtime keeps a copy of its own, which child processes of _spawn would see.
  ::_wputenv_s(wideName.c_str(), L"");
  // The settings are read once, before this is called: no copy is needed any more.
  for (std::string& value : EnvironmentCopies()) {
    if (!value.empty()) ::SecureZeroMemory(&value[0], value.size());
  }
}
