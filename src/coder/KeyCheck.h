#pragma once

#include "coder/LoaderSettings.h"

#include <string>

// When set, the key check value the settings must give; a run refuses to start otherwise.
constexpr char kKeyCheckSetting[] = "LSPENCRYPT_KEY_CHECK";

// The settings' key check value: the first 3 body bytes, as 6 upper-case hexadecimal digits, of
// the encrypted file whose source is 8 zero bytes and whose per-file key bytes are all 01. It
// depends on exactly what reaches a loader (key bytes 0..19 and the tables) and, an encryption of
// zeros cut to 24 bits, tells nothing usable about the key, so two people can compare keys by it.
std::string KeyCheckValue(const LoaderSettings& settings);

// Reads a value of LSPENCRYPT_KEY_CHECK: 6 hexadecimal digits, either case, blanks around them
// ignored. False when it is anything else, with `error` set to a line that names the setting and
// the fault (and the length) without showing the value; otherwise `value` holds the digits in
// upper case.
bool ParseKeyCheck(const char* text, std::string& value, std::string& error);

// With LSPENCRYPT_KEY_CHECK set (`expected`, not null), true only when the settings give that
// value; otherwise false with `error` set to one line for standard error.
bool CheckKeyAgainst(const char* expected, const LoaderSettings& settings, std::string& error);
