// The Windows side of Console.h: one byte per character where the console has one, UTF-8
// where it asks for it.
#include "platform/Console.h"
#include "platform/WindowsSupport.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

namespace {

enum class ConsoleEncoding { kLatin1, kUtf8 };

ConsoleEncoding ChooseConsoleEncoding() {
  wchar_t value[16];
  const DWORD length = ::GetEnvironmentVariableW(L"LSPENCRYPT_CONSOLE", value, 16);
  if (length > 0 && length < 16) {
    if (_wcsicmp(value, L"utf-8") == 0 || _wcsicmp(value, L"utf8") == 0) return ConsoleEncoding::kUtf8;
    if (_wcsicmp(value, L"latin-1") == 0 || _wcsicmp(value, L"latin1") == 0) return ConsoleEncoding::kLatin1;
  }
  // 0 without a console, which keeps the single bytes.
  return ::GetConsoleOutputCP() == CP_UTF8 ? ConsoleEncoding::kUtf8 : ConsoleEncoding::kLatin1;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ConsoleBytes(const wxString& text) {
  static const ConsoleEncoding encoding = ChooseConsoleEncoding();
  const wchar_t* units = text.wc_str();
  const std::size_t length = text.length();
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const wchar_t unit = units[i];
    const bool pair = IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]);
    if (encoding == ConsoleEncoding::kUtf8) {
      // A lone surrogate has no UTF-8 form.
      out += pair                                          ? NativeFromWide(units + i, 2)
             : IsHighSurrogate(unit) || IsLowSurrogate(unit) ? std::string("?")
                                                           : NativeFromWide(units + i, 1);
    } else {
      out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    if (pair) ++i;
  }
  return out;
}

void IgnoreBrokenPipe() {
  // A write to a closed pipe fails with EPIPE on Windows and raises nothing. Binary mode lets
  // the console writer's CR LF through as written, instead of "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

int FailedWriteError() {
  const int error = errno;
  // The C library keeps the system's own error of the failures it translated in _doserrno.
  if (error == EINVAL && ErrnoFromWin32(_doserrno) == EPIPE) return EPIPE;
  return error;
}
