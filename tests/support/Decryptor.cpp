#include "support/Decryptor.h"

#include "support/LittleEndian.h"
#include "support/ReferenceCycle.h"

#include <algorithm>
#include <cstring>

// The mode is written out here from the format's description, not taken from the tool, so
// that a fault in the tool's counter or first-block handling shows up as a failed decryption.
namespace {

const char kSignature[] = "Veltrona ENCRYPTED LISP file\r\n\x1a";
// Algorithm 2, mode 0, key block type 4, reserved 0, key index 0, per-file key length 20.
const char kHeader[] = "\x02\x00\x04\x00\x00\x00\x00\x00\x14\x00";
constexpr std::size_t kPerFileKeyOffset = 41;
constexpr std::size_t kBodyOffset = 61;

// X1 gets one more when the old value is above 0xFEFEFEFC, which is how the loader decides its
// carry; so from exactly 0xFEFEFEFC the sum wraps to 0 with nothing added.
void StepCounter(std::uint32_t& x0, std::uint32_t& x1) {
  x0 += 0x01010101u;
  x1 = x1 + 0x01010104u + (x1 > 0xFEFEFEFCu ? 1u : 0u);
}

}  // namespace

std::string StoredPerFileKey(const std::string& encrypted) { return encrypted.substr(kPerFileKeyOffset, 20); }

bool DecryptFileBytes(const std::string& encrypted, const LoaderSettings& settings, std::string& plain,
                      std::string& reason) {
  if (encrypted.size() < kBodyOffset) {
    reason = "shorter than 61 bytes";
    return false;
  }
  if (encrypted.compare(0, 31, std::string(kSignature, 31)) != 0) {
    reason = "signature differs";
    return false;
  }
  if (encrypted.compare(31, 10, std::string(kHeader, 10)) != 0) {
    reason = "header bytes 31..40 differ";
    return false;
  }
  // The first half of the built-in key, then the stored per-file half.
  std::uint8_t keyBlock[40];
  std::memcpy(keyBlock, settings.builtinKey.data(), 20);
  std::memcpy(keyBlock + 20, encrypted.data() + kPerFileKeyOffset, 20);
  const CReferenceCycle cycle(settings.tables, keyBlock);
  if (!cycle.Ready()) {
    reason = "libgcrypt refused the key or the tables";
    return false;
  }
  std::uint32_t x0 = LoadLe(keyBlock + 32);
  std::uint32_t x1 = LoadLe(keyBlock + 36);
  plain = encrypted.substr(kBodyOffset);
  // The stored synchronisation words are encrypted once before the first counter step.
  if (!plain.empty()) cycle.Encrypt(x0, x1);
  for (std::size_t offset = 0; offset < plain.size(); offset += 8) {
    StepCounter(x0, x1);
    std::uint32_t gamma[2] = {x0, x1};
    cycle.Encrypt(gamma[0], gamma[1]);
    // A last block shorter than 8 bytes uses the first bytes of its gamma.
    const std::size_t length = std::min<std::size_t>(8, plain.size() - offset);
    for (std::size_t j = 0; j < length; ++j)
      plain[offset + j] = static_cast<char>(plain[offset + j] ^ static_cast<char>(gamma[j / 4] >> (8 * (j % 4))));
  }
  return true;
}
