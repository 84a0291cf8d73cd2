#include "support/TableCycle.h"

namespace {

std::uint32_t RoundFunction(const SubstitutionTables& tables, std::uint32_t value) {
  std::uint32_t substituted = 0;
  for (int j = 0; j < 8; ++j) substituted |= static_cast<std::uint32_t>(tables[j][(value >> (4 * j)) & 0xF]) << (4 * j);
  return substituted << 11 | substituted >> 21;
}

// Rounds 0..23 take k0..k7 three times in order, rounds 24..31 take them backwards.
int KeyIndex(int round) { return round < 24 ? round % 8 : 7 - round % 8; }

}  // namespace

void TableCycleEncrypt(const SubstitutionTables& tables, const std::uint32_t key[8], std::uint32_t& x0,
                       std::uint32_t& x1) {
  // X1 is the word that enters the round function first.
  std::uint32_t a = x1;
  std::uint32_t b = x0;
  for (int round = 0; round < 32; round += 2) {
    b ^= RoundFunction(tables, a + key[KeyIndex(round)]);
    a ^= RoundFunction(tables, b + key[KeyIndex(round + 1)]);
  }
  x0 = a;
  x1 = b;
}
