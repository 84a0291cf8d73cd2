#include "crypto/GostCycle.h"

namespace {

std::uint32_t RotateLeft11(std::uint32_t value) { return (value << 11) | (value >> 21); }

// Rounds 1..24 take k0..k7 three times over, rounds 25..32 take k7..k0.
constexpr int KeyIndexForRound(int round) { return round < 24 ? round % 8 : 31 - round; }

}  // namespace

CGostCycle::CGostCycle(const SubstitutionTables& tables) {
  for (int byte = 0; byte < 4; ++byte) {
    for (std::uint32_t value = 0; value < 256; ++value) {
      const std::uint32_t low = tables[2 * byte][value & 0x0F];
      const std::uint32_t high = tables[2 * byte + 1][value >> 4];
      m_spread[byte][value] = RotateLeft11(((high << 4) | low) << (8 * byte));
    }
  }
}

void CGostCycle::Encrypt(const GostKey& key, std::uint32_t& x0, std::uint32_t& x1) const {
  std::uint32_t a = x0;
  std::uint32_t b = x1;
  for (int round = 0; round < 32; ++round) {
    const std::uint32_t t = Round(b + key[KeyIndexForRound(round)]);
    const std::uint32_t next = a ^ t;
    a = b;
    b = next;
  }
  // The last round does not exchange the halves.
  x0 = b;
  x1 = a;
}

void CGostCycle::EncryptLanes(const GostKey& key, std::uint32_t (&x0)[kLanes], std::uint32_t (&x1)[kLanes]) const {
  std::uint32_t a[kLanes];
  std::uint32_t b[kLanes];
  for (std::size_t i = 0; i < kLanes; ++i) {
    a[i] = x0[i];
    b[i] = x1[i];
  }
  for (int round = 0; round < 32; ++round) {
    const std::uint32_t k = key[KeyIndexForRound(round)];
    for (std::size_t i = 0; i < kLanes; ++i) {
      const std::uint32_t next = a[i] ^ Round(b[i] + k);
      a[i] = b[i];
      b[i] = next;
    }
  }
  for (std::size_t i = 0; i < kLanes; ++i) {
    x0[i] = b[i];
    x1[i] = a[i];
  }
}
