#pragma once

#include "coder/LoaderSettings.h"
#include "platform/Result.h"

#include <string>

// When set, the key check value the settings must give; a run refuses to start otherwise.
constexpr char kKeyCheckSetting[] = "LSPENCRYPT_KEY_CHECK";

// The settings' key check value: the first 3 body bytes, as 6 upper-case hexadecimal digits, of
// the encrypted file whose source is 8 zero bytes and whose per-file key bytes are all 01. It
// depends on exactly what reaches a loader (key bytes 0..19 and the tables) and, an encryption of
// zeros cut to 24 bits, tells nothing usable about the key, so two people can compare keys by it.
std::string KeyCheckValue(const LoaderSettings& settings);

// Reads a value of LSPENCRYPT_KEY_CHECK: 6 hexadecimal digits, either case, blanks around them
// ignored: the digits in upper case. Anything else fails with a line in Failure::text that names
// the setting and the fault (and the length) without showing the value.
Result<std::string> ParseKeyCheck(const char* text);

// With LSPENCRYPT_KEY_CHECK set (`expected`, not null), success only when the settings give that
// value; otherwise a failure whose text is one line for standard error.
Status CheckKeyAgainst(const char* expected, const LoaderSettings& settings);
