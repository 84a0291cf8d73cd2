#pragma once

#include "crypto/SubstitutionTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

using GostKey = std::array<std::uint32_t, 8>;

// Rounds 1..24 take k0..k7 three times over, rounds 25..32 take k7..k0.
constexpr int GostKeyIndexForRound(int round) { return round < 24 ? round % 8 : 31 - round; }

// The 32-round encryption of GOST 28147-89 over a 64-bit value held as X0 (bytes 0..3) and
// X1 (bytes 4..7). X1 is the word that enters the round function first; libraries that feed
// the word at bytes 0..3 first give other output and cannot serve this file format.
class CGostCycle {
 public:
  explicit CGostCycle(const SubstitutionTables& tables);

  void Encrypt(const GostKey& key, std::uint32_t& x0, std::uint32_t& x1) const;

  // Encrypts `count` independent values in place. The rounds of one value depend on each other,
  // those of different values do not, so several are interleaved; where the processor has
  // AVX2 (checked at run time) sixteen go through vector registers at once.
  void EncryptMany(const GostKey& key, std::uint32_t* x0, std::uint32_t* x1, std::size_t count,
                   bool allowVector = true) const;

  static bool HasVectorPath();

 private:
  static constexpr std::size_t kLanes = 8;
  void EncryptLanes(const GostKey& key, std::uint32_t* x0, std::uint32_t* x1) const;

  std::uint32_t Round(std::uint32_t half) const {
    return m_spread[0][half & 0xFF] ^ m_spread[1][(half >> 8) & 0xFF] ^ m_spread[2][(half >> 16) & 0xFF] ^
           m_spread[3][half >> 24];
  }

  SubstitutionTables m_tables;
  // Two 4-bit tables merged into one byte table per byte of the word, with the rotation left by
  // 11 bits already applied, so a round is four lookups.
  std::array<std::array<std::uint32_t, 256>, 4> m_spread;
};
