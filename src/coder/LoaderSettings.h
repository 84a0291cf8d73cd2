#pragma once

#include "crypto/SubstitutionTables.h"

#include <array>
#include <cstdint>
#include <string>

// The two values the tool must share with the loader that reads its files. They are settings,
// never part of the source: one build serves any loader.
constexpr char kKeySetting[] = "LSPENCRYPT_KEY";
constexpr char kTablesSetting[] = "LSPENCRYPT_SBOX";

struct LoaderSettings {
  // Built-in key for algorithm 2, key index 0.
  std::array<std::uint8_t, 40> builtinKey{};
  SubstitutionTables tables = DefaultTables();
  // True when no key was set and the development key (bytes 00 01 ... 27) is in use.
  bool developmentKey = true;
};

LoaderSettings DevelopmentSettings();

// Builds the settings from the two values (null or empty: the default). On a malformed value
// returns false and sets `error` to one line naming the setting; the key's digits never appear
// in it.
bool ReadLoaderSettings(const char* key, const char* tables, LoaderSettings& settings, std::string& error);

// The settings every new coder uses; the development settings until replaced.
void SetLoaderSettings(const LoaderSettings& settings);
const LoaderSettings& CurrentLoaderSettings();
