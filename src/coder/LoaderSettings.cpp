#include "coder/LoaderSettings.h"

#include <cstring>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Position (1-based) of the first character that is not a hexadecimal digit, or 0.
std::size_t FirstNonHex(const char* text) {
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    if (HexValue(text[i]) < 0) return i + 1;
  }
  return 0;
}

// The value as it may appear in a one-line message: printable ASCII only, and not too long.
std::string Shown(const char* text) {
  std::string shown;
  for (const char* c = text; *c != '\0'; ++c) {
    if (shown.size() == 32) return shown + "...";
    shown += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
  }
  return shown;
}

bool ReadKey(const char* text, LoaderSettings& settings, std::string& error) {
  const std::size_t length = std::strlen(text);
  const std::size_t digits = 2 * settings.builtinKey.size();
  if (length != digits) {
    error = std::string(kKeySetting) + " must be " + std::to_string(digits) +
            " hexadecimal digits (40 bytes), but it has " + std::to_string(length) + " characters.";
    return false;
  }
  if (const std::size_t bad = FirstNonHex(text)) {
    error = std::string(kKeySetting) + " must hold hexadecimal digits only; character " + std::to_string(bad) +
            " is not one.";
    return false;
  }
  for (std::size_t i = 0; i < settings.builtinKey.size(); ++i)
    settings.builtinKey[i] = static_cast<std::uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
  settings.developmentKey = false;
  return true;
}

bool ReadTables(const char* text, LoaderSettings& settings, std::string& error) {
  const std::string prefix = std::string(kTablesSetting) + ": ";
  if (FindNamedTables(text, settings.tables)) return true;
  const std::size_t length = std::strlen(text);
  if (length != 128) {
    error = prefix + "\"" + Shown(text) + "\" is neither a known table set (test, cryptopro-a, z) nor 128 hexadecimal digits.";
    return false;
  }
  if (const std::size_t bad = FirstNonHex(text)) {
    error = prefix + "character " + std::to_string(bad) + " is not a hexadecimal digit.";
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) settings.tables[i / 16][i % 16] = static_cast<std::uint8_t>(HexValue(text[i]));
  int badTable = 0;
  if (!AreValidTables(settings.tables, badTable)) {
    error = prefix + "table " + std::to_string(badTable) + " is not a permutation of 0..15.";
    return false;
  }
  return true;
}

LoaderSettings& Current() {
  static LoaderSettings settings = DevelopmentSettings();
  return settings;
}

}  // namespace

LoaderSettings DevelopmentSettings() {
  LoaderSettings settings;
  for (std::size_t i = 0; i < settings.builtinKey.size(); ++i) settings.builtinKey[i] = static_cast<std::uint8_t>(i);
  settings.tables = DefaultTables();
  settings.developmentKey = true;
  return settings;
}

bool ReadLoaderSettings(const char* key, const char* tables, LoaderSettings& settings, std::string& error) {
  LoaderSettings result = DevelopmentSettings();
  if (key != nullptr && *key != '\0' && !ReadKey(key, result, error)) return false;
  if (tables != nullptr && *tables != '\0' && !ReadTables(tables, result, error)) return false;
  settings = result;
  return true;
}

void SetLoaderSettings(const LoaderSettings& settings) { Current() = settings; }

const LoaderSettings& CurrentLoaderSettings() { return Current(); }
