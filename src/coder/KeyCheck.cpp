/*
 * Computes a short fingerprint of the settings and compares it with an expected one.
 * CheckKeyAgainst parses the expected text first, so a malformed value fails before anything is
 * encrypted. KeyCheckValue then encrypts zeros under a made-up header through CEncryptedBody. Both
 * sides end up as six upper-case digits, so a plain string comparison decides.
 */
#include "coder/KeyCheck.h"

#include "coder/EncryptedBody.h"
#include "coder/FileFormat.h"
#include "crypto/ByteOrder.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kCheckDigits = 6;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char Upper(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

// The header of an encrypted file whose 20 per-file key bytes are all 01.
std::array<std::uint8_t, FileFormat::kBodyOffset> CheckFileHeader() {
  std::array<std::uint8_t, FileFormat::kBodyOffset> header{};
  std::uint8_t* at = header.data();
  std::memcpy(at, FileFormat::kSignature, FileFormat::kSignatureSize);
  at += FileFormat::kSignatureSize;
  *at++ = 2;  // algorithm
  *at++ = 0;  // mode
  Store16(at, FileFormat::kKeyBlockType);
  Store16(at + 2, FileFormat::kReserved);
  Store16(at + 4, static_cast<std::uint16_t>(FileFormat::kKeyIndex));
  Store16(at + 6, static_cast<std::uint16_t>(FileFormat::kPerFileKeySize));
  // `at` still stands at file offset 33, so these bytes fill 41 to 60, exactly the end of the
  // array.
  std::memset(at + 8, 0x01, FileFormat::kPerFileKeySize);
  return header;
}

}  // namespace

std::string KeyCheckValue(const LoaderSettings& settings) {
  const auto header = CheckFileHeader();
  CEncryptedBody body(settings);
  std::uint8_t block[8] = {};
  // Start accepts the header only while CheckFileHeader and FileFormat::KindOf agree on its
  // fields. The empty string returned otherwise equals no parsed value, as those have 6 digits.
  if (!body.Start(header.data(), header.size())) return std::string();
  body.Apply(block, sizeof block);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string value;
  for (int i = 0; i < 3; ++i) {
    // High half first: a byte 0x3C becomes "3C".
    value += kDigits[block[i] >> 4];
    value += kDigits[block[i] & 0x0F];
  }
  return value;
}

Result<std::string> ParseKeyCheck(const char* text) {
  std::size_t begin = 0;
  std::size_t end = std::strlen(text);
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string name = kKeyCheckSetting;
  // Counted after trimming: " a1B2c3" with a line end has 6 characters and gives "A1B2C3", while
  // "0xA1B2C3" has 8 and fails.
  if (end - begin != kCheckDigits)
    return FailWith(name + " must be 6 hexadecimal digits, but it has " + std::to_string(end - begin) + " characters.");
  std::string digits;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsHexDigit(text[i])) return FailWith(name + " must hold hexadecimal digits only, but some of its 6 characters are not.");
    digits += Upper(text[i]);
  }
  return digits;
}

Status CheckKeyAgainst(const char* expected, const LoaderSettings& settings) {
  // Null means no check was asked for; an empty text goes on and fails with 0 characters.
  if (expected == nullptr) return Status();
  const Result<std::string> parsed = ParseKeyCheck(expected);
  if (!parsed) return parsed.Why();
  const std::string& wanted = *parsed;
  const std::string actual = KeyCheckValue(settings);
  if (actual == wanted) return Status();
  // The likely cause in a CI job: a secret that was never mapped into it.
  const std::string unset = settings.developmentKey ? std::string(" (") + kKeySetting + " is not set)" : "";
  return FailWith("Key check value does not match: the settings give " + actual + unset + ", " + kKeyCheckSetting +
                  " expects " + wanted);
}
