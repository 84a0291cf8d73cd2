/*
 * Sorts a file by its first bytes into plain, encrypted or invalid. IsEncryptedFile only narrows
 * KindOf's answer to yes or no, so the two cannot disagree.
 */
#include "coder/FileFormat.h"

#include "crypto/ByteOrder.h"

#include <cstring>

namespace FileFormat {

namespace {

bool StartsWithSignature(const std::uint8_t* start, std::size_t size) {
  // The size is tested first, so memcmp never reads past the end of a short or empty file.
  return size >= kSignatureSize && std::memcmp(start, kSignature, kSignatureSize) == 0;
}

}  // namespace

Kind KindOf(const std::uint8_t* start, std::size_t size) {
  if (!StartsWithSignature(start, size)) return Kind::kPlain;
  // Anything else would be shipped as it is while no loader could read it.
  if (size < kBodyOffset) return Kind::kInvalidHeader;
  // From here offsets count from file offset 31: header + 2 is 33, header + 8 is 39.
  const std::uint8_t* header = start + kSignatureSize;
  const bool valid = header[0] == 2 && header[1] == 0 && Load16(header + 2) == kKeyBlockType &&
                     Load16(header + 4) == kReserved && Load16(header + 6) == static_cast<std::uint16_t>(kKeyIndex) &&
                     Load16(header + 8) == kPerFileKeySize;
  return valid ? Kind::kEncrypted : Kind::kInvalidHeader;
}

bool IsEncryptedFile(const std::uint8_t* start, std::size_t size) { return KindOf(start, size) == Kind::kEncrypted; }

}  // namespace FileFormat
