#include "crypto/GostCycle.h"

namespace {

std::uint32_t RotateLeft11(std::uint32_t value) { return (value << 11) | (value >> 21); }

}  // namespace

CGostCycle::CGostCycle(const SubstitutionTables& tables, GostPath path)
    : m_path(ChooseGostPath(path, BestGostPath())) {
  for (int byte = 0; byte < 4; ++byte) {
    for (std::uint32_t value = 0; value < 256; ++value) {
      const std::uint32_t low = tables[2 * byte][value & 0x0F];
      const std::uint32_t high = tables[2 * byte + 1][value >> 4];
      m_spread[byte][value] = RotateLeft11(((high << 4) | low) << (8 * byte));
    }
    for (int nibble = 0; nibble < 16; ++nibble) {
      m_nibbles.low[16 * byte + nibble] = tables[2 * byte][nibble];
      m_nibbles.high[16 * byte + nibble] = static_cast<std::uint8_t>(tables[2 * byte + 1][nibble] << 4);
      const std::uint8_t highEntry = tables[2 * byte + 1][nibble ^ 8];
      m_nibbles.toNext[16 * byte + nibble] = static_cast<std::uint8_t>(tables[2 * byte][nibble] << 3);
      m_nibbles.highToNext[16 * byte + nibble] = static_cast<std::uint8_t>((highEntry & 1) << 7);
      m_nibbles.highToSecond[16 * byte + nibble] = static_cast<std::uint8_t>(highEntry >> 1);
    }
  }
}

void CGostCycle::Encrypt(const GostKey& key, std::uint32_t& x0, std::uint32_t& x1) const {
  std::uint32_t a = x0;
  std::uint32_t b = x1;
  for (int round = 0; round < 32; ++round) {
    const std::uint32_t next = a ^ Round(b + key[GostKeyIndexForRound(round)]);
    a = b;
    b = next;
  }
  // The last round does not exchange the halves.
  x0 = b;
  x1 = a;
}

void CGostCycle::EncryptLanes(const GostKey& key, std::uint32_t* x0, std::uint32_t* x1) const {
  std::uint32_t a[kLanes];
  std::uint32_t b[kLanes];
  for (std::size_t i = 0; i < kLanes; ++i) {
    a[i] = x0[i];
    b[i] = x1[i];
  }
  // Two rounds per step, so the halves change places by renaming instead of moving.
  for (int round = 0; round < 32; round += 2) {
    const std::uint32_t k1 = key[GostKeyIndexForRound(round)];
    const std::uint32_t k2 = key[GostKeyIndexForRound(round + 1)];
    for (std::size_t i = 0; i < kLanes; ++i) a[i] ^= Round(b[i] + k1);
    for (std::size_t i = 0; i < kLanes; ++i) b[i] ^= Round(a[i] + k2);
  }
  for (std::size_t i = 0; i < kLanes; ++i) {
    x0[i] = b[i];
    x1[i] = a[i];
  }
}
