#pragma once

#include "crypto/SubstitutionTables.h"
#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <string>

// The two values the tool must share with the loader that reads its files. They are settings,
// never part of the source: one build serves any loader.
constexpr char kKeySetting[] = "LSPENCRYPT_KEY";
constexpr char kKeyFileSetting[] = "LSPENCRYPT_KEY_FILE";
constexpr char kTablesSetting[] = "LSPENCRYPT_SBOX";

struct LoaderSettings {
  // Built-in key for algorithm 2, key index 0.
  std::array<std::uint8_t, 40> builtinKey{};
  SubstitutionTables tables = DefaultTables();
  // True when no key was set and the development key (bytes 00 01 ... 27) is in use.
  bool developmentKey = true;
};

LoaderSettings DevelopmentSettings();

// Builds the settings from the two values; null means unset (the default). Blanks, tabs, CR and
// LF around a value are ignored and table set names are compared ignoring case. A key that is set
// but empty is an error: a secret that was never filled in must not fall back to the development
// key. A malformed value fails with one line in Failure::text that names the setting, the fault
// and the length, but shows nothing of the value.
Result<LoaderSettings> ReadLoaderSettings(const char* key, const char* tables);
// The same into `settings`, with the line in `error`, for the end-to-end and known-answer tests
// written against this form; the tool asks the one above.
bool ReadLoaderSettings(const char* key, const char* tables, LoaderSettings& settings, std::string& error);

// The same from the environment, where the key may also come from the file named by
// LSPENCRYPT_KEY_FILE, or the check value LSPENCRYPT_KEY_CHECK may refuse it. `note` is set to a
// line for standard error when something deserves a word without stopping the run (the
// development key, a key file that others may read).
Result<LoaderSettings> ReadLoaderSettingsFromEnvironment(std::string& note);

// Overwrites the key bytes, for settings that are no longer needed.
void WipeLoaderSettings(LoaderSettings& settings);
