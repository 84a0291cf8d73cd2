#include "coder/LoaderSettings.h"

#include "coder/KeyCheck.h"

#include "platform/Environment.h"
#include "platform/Secrets.h"
#include "platform/SmallFile.h"
#include "platform/SystemError.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kKeyDigits = 80;
constexpr std::size_t kTableDigits = 128;
// A key file holds 80 digits and some white space; anything much longer is not a key file.
constexpr std::size_t kKeyFileLimit = 4096;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool AllHex(const std::string& text) {
  for (char c : text) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

void Wipe(std::string& secret) {
  if (!secret.empty()) WipeMemory(&secret[0], secret.size());
  secret.clear();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A value saved by a Windows editor ends in CR LF; a pasted one may carry blanks.
std::string Trimmed(const char* text) {
  std::size_t begin = 0;
  std::size_t end = std::strlen(text);
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text + begin, end - begin);
}

// `what` names where the key came from in a message: the variable, or the key file.
bool ParseKey(const std::string& text, const std::string& what, LoaderSettings& settings, std::string& error) {
  if (text.empty()) {
    error = what + " is set but empty; set it to the loader's key (80 hexadecimal digits) or unset it.";
    return false;
  }
  if (text.size() != kKeyDigits) {
    error = what + " must be 80 hexadecimal digits (40 bytes), but it has " + std::to_string(text.size()) +
            " characters.";
    return false;
  }
  if (!AllHex(text)) {
    error = what + " must hold hexadecimal digits only, but some of its 80 characters are not.";
    return false;
  }
  for (std::size_t i = 0; i < settings.builtinKey.size(); ++i)
    settings.builtinKey[i] = static_cast<std::uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
  settings.developmentKey = false;
  return true;
}

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

bool ParseTables(const std::string& text, LoaderSettings& settings, std::string& error) {
  const std::string name = kTablesSetting;
  // Like an empty key: a value that was never filled in must not quietly mean the default tables.
  if (text.empty()) {
    error = name + " is set but empty; set it to a table set name (test, cryptopro-a, z) or 128 hexadecimal digits, "
                   "or unset it.";
    return false;
  }
  if (FindNamedTables(Lowered(text), settings.tables)) return true;
  if (text.size() != kTableDigits) {
    error = name + " must be a table set name (test, cryptopro-a, z) or 128 hexadecimal digits, but it has " +
            std::to_string(text.size()) + " characters.";
    return false;
  }
  if (!AllHex(text)) {
    error = name + " must hold hexadecimal digits only, but some of its 128 characters are not.";
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i)
    settings.tables[i / 16][i % 16] = static_cast<std::uint8_t>(HexValue(text[i]));
  int badTable = 0;
  if (!AreValidTables(settings.tables, badTable)) {
    error = name + ": table " + std::to_string(badTable) + " is not a permutation of 0..15.";
    return false;
  }
  return true;
}

// A key pasted where its file's path belongs: say so, rather than that no such file exists.
bool LooksLikeKey(const char* value) {
  std::string text = Trimmed(value);
  const bool key = text.size() >= 64 && AllHex(text);
  Wipe(text);
  return key;
}

// Notepad starts a UTF-8 file with a byte order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool ReadKeyFile(const char* path, LoaderSettings& settings, std::string& error, std::string& note) {
  const std::string name = kKeyFileSetting;
  if (*path == '\0') {
    error = name + " is set but empty; set it to the path of the key file or unset it.";
    return false;
  }
  if (LooksLikeKey(path)) {
    error = name + " holds what looks like a key, not a file path";
    return false;
  }
  // Read into a buffer on the heap, which moving hands on: no copy of the key is left behind.
  Result<SmallFile> file = LoadSmallFile(path, kKeyFileLimit);
  if (!file) {
    const int readError = file.Error();
    // The path is not shown: a value that is no path may be the key itself in some other form
    // ("0x...", quoted, with blanks), which no test on its shape can tell for sure.
    error = name + ": the file it names cannot be read: " + SystemErrorText(readError) + ".";
    return false;
  }
  std::string& content = file->content;
  if (content.size() > kKeyFileLimit) {
    Wipe(content);
    error = name + ": the file must hold 80 hexadecimal digits (40 bytes), but it is longer than " +
            std::to_string(kKeyFileLimit) + " bytes.";
    return false;
  }
  const std::size_t bom = content.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  std::string key = Trimmed(content.c_str() + bom);
  const bool embeddedNul = std::strlen(content.c_str()) != content.size();
  Wipe(content);
  if (embeddedNul) {
    Wipe(key);
    error = name + ": the file must hold 80 hexadecimal digits only, but it holds a NUL byte.";
    return false;
  }
  const bool parsed = ParseKey(key, name + " (the file's content)", settings, error);
  Wipe(key);
  if (parsed && file->othersMayRead)
    note = "Note: " + name + " names a file that group or others may read; make it readable by its owner only.";
  return parsed;
}

}  // namespace

LoaderSettings DevelopmentSettings() {
  LoaderSettings settings;
  for (std::size_t i = 0; i < settings.builtinKey.size(); ++i) settings.builtinKey[i] = static_cast<std::uint8_t>(i);
  settings.tables = DefaultTables();
  settings.developmentKey = true;
  return settings;
}

namespace {

Failure SettingsFailure(const std::string& line) { return FailWith(wxString::FromUTF8(line.c_str())); }

bool ReadSettings(const char* key, const char* tables, LoaderSettings& settings, std::string& error) {
  LoaderSettings result = DevelopmentSettings();
  if (key != nullptr) {
    std::string text = Trimmed(key);
    const bool parsed = ParseKey(text, kKeySetting, result, error);
    Wipe(text);
    if (!parsed) return false;
  }
  if (tables != nullptr) {
    const std::string text = Trimmed(tables);
    if (!ParseTables(text, result, error)) return false;
  }
  settings = result;
  WipeLoaderSettings(result);
  return true;
}

bool ReadFromEnvironment(LoaderSettings& settings, std::string& error, std::string& note) {
  const char* key = GetEnvironmentValue(kKeySetting);
  const char* keyFile = GetEnvironmentValue(kKeyFileSetting);
  const char* tables = GetEnvironmentValue(kTablesSetting);
  if (key != nullptr && keyFile != nullptr) {
    error = std::string(kKeySetting) + " and " + kKeyFileSetting + " are both set; set only one of them.";
    return false;
  }
  LoaderSettings result;
  if (!ReadSettings(key, tables, result, error)) return false;
  if (keyFile != nullptr && !ReadKeyFile(keyFile, result, error, note)) return false;
  // Before anything is made: a release job that names its key check value never ships files
  // made with another key.
  if (const Status checked = CheckKeyAgainst(GetEnvironmentValue(kKeyCheckSetting), result); !checked) {
    error = checked.Why().text.utf8_string();
    WipeLoaderSettings(result);
    return false;
  }
  if (result.developmentKey)
    note = std::string("Note: ") + kKeySetting + " is not set, so the development key is used (key check value " +
           KeyCheckValue(result) + "); set it to your loader's key.";
  settings = result;
  WipeLoaderSettings(result);
  return true;
}

}  // namespace

// One named result and one return: the settings are made in place, never copied and left behind.
Result<LoaderSettings> ReadLoaderSettings(const char* key, const char* tables) {
  std::string error;
  Result<LoaderSettings> read{LoaderSettings()};
  if (!ReadSettings(key, tables, *read, error)) read = SettingsFailure(error);
  return read;
}

bool ReadLoaderSettings(const char* key, const char* tables, LoaderSettings& settings, std::string& error) {
  return ReadSettings(key, tables, settings, error);
}

Result<LoaderSettings> ReadLoaderSettingsFromEnvironment(std::string& note) {
  std::string error;
  Result<LoaderSettings> read{LoaderSettings()};
  if (!ReadFromEnvironment(*read, error, note)) read = SettingsFailure(error);
  return read;
}

void WipeLoaderSettings(LoaderSettings& settings) { WipeMemory(settings.builtinKey.data(), settings.builtinKey.size()); }
