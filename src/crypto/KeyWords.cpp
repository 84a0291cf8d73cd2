/*
 * Builds key words whose bytes all have odd parity. GenerateKeyWords joins two draws, 15 bits of
 * each, then passes each byte that NeedsParityFix picks to FixParity with one more draw. How many
 * draws a word uses therefore depends on its bytes, and changing their order changes the key that
 * a given sequence yields.
 */
#include "crypto/KeyWords.h"

#include <bitset>
#include <cstddef>

namespace {

int ZeroBits(std::uint8_t value) { return 8 - static_cast<int>(std::bitset<8>(value).count()); }

}  // namespace

bool NeedsParityFix(std::uint8_t value) { return ZeroBits(value) % 2 == 0; }

std::uint8_t FixParity(std::uint8_t value, std::uint16_t draw) {
  // Few zero bits: clear a 1 bit; many: set a 0 bit.
  const bool clearOne = ZeroBits(value) < 4;
  const bool highest = (draw & 1) != 0;
  for (int step = 0; step < 8; ++step) {
    const int bit = highest ? 7 - step : step;
    const bool isOne = (value >> bit) & 1;
    // Value 0x03 has six 0 bits, so a 0 bit is set: an odd draw gives 0x83, an even one 0x07.
    if (isOne == clearOne) return static_cast<std::uint8_t>(value ^ (1u << bit));
  }
  return value;
}

bool GenerateKeyWords(int count, std::uint32_t* words, bool reseed, CDrawSource& source) {
  if (reseed) source.Reseed();
  for (int i = 0; i < count; ++i) {
    std::uint16_t r1 = 0;
    std::uint16_t r2 = 0;
    if (!source.Draw(r1) || !source.Draw(r2)) return false;
    std::uint32_t word = (static_cast<std::uint32_t>(r1 & 0x7FFF) << 16) | (r2 & 0x7FFF);
    for (int byte = 0; byte < 4; ++byte) {
      const auto value = static_cast<std::uint8_t>(word >> (8 * byte));
      if (!NeedsParityFix(value)) continue;
      std::uint16_t r = 0;
      if (!source.Draw(r)) return false;
      word = (word & ~(0xFFu << (8 * byte))) | (static_cast<std::uint32_t>(FixParity(value, r)) << (8 * byte));
    }
    words[i] = word;
  }
  return true;
}
