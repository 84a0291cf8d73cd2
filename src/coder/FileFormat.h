#pragma once

#include <cstddef>
#include <cstdint>

// Encrypted LISP file, as the loader reads it (16-bit integers little-endian, no padding):
//
//   offset  size  field
//        0    31  signature "Veltrona ENCRYPTED LISP file" CR LF 0x1A
//       31     1  algorithm (2: GOST 28147-89)
//       32     1  mode (0: gamma)
//       33     2  key block type (4)
//       35     2  reserved (0)
//       37     2  key index (0: the built-in key)
//       39     2  per-file key length L (20)
//       41     L  per-file key bytes
//     41+L     n  the n source bytes, encrypted; no padding, nothing marks the end
//
// Key block type 4: the 40-byte effective key block is bytes 0..19 of the built-in key followed
// by the 20 per-file key bytes (key words k0..k7 in bytes 0..31, the IV in bytes 32..39).
namespace FileFormat {

constexpr char kSignature[] = "Veltrona ENCRYPTED LISP file\r\n\x1a";
constexpr std::size_t kSignatureSize = sizeof kSignature - 1;
static_assert(kSignatureSize == 31, "the signature is 31 bytes without a terminating zero");

constexpr std::uint16_t kKeyBlockType = 4;
constexpr std::uint16_t kReserved = 0;
constexpr std::int16_t kKeyIndex = 0;
constexpr std::size_t kKeyBlockSize = 40;
constexpr std::size_t kPerFileKeySize = kKeyBlockSize / 2;
constexpr std::size_t kHeaderSize = kSignatureSize + 1 + 1 + 2 + 2 + 2;
constexpr std::size_t kBodyOffset = kHeaderSize + 2 + kPerFileKeySize;
static_assert(kHeaderSize == 39, "header fields end at offset 39");
static_assert(kBodyOffset == 61, "the body starts at offset 61");

// What the first kBodyOffset bytes of a file say about it.
enum class Kind {
  kPlain,          // no signature: a source to encrypt
  kEncrypted,      // the signature and a header this format writes: copied as it is
  kInvalidHeader,  // the signature, then a header this format never writes, or too short
};
Kind KindOf(const std::uint8_t* start, std::size_t size);

// Whether a file that starts with these bytes is an encrypted file: the signature, then a header
// the loader reads, in at least kBodyOffset bytes. Every caller that asks (may this file be
// replaced or deleted as an earlier output, is this source copied as it is) asks here; the
// signature alone never answers it.
bool IsEncryptedFile(const std::uint8_t* start, std::size_t size);

}  // namespace FileFormat
