#pragma once

#include "crypto/GostPath.h"
#include "crypto/SubstitutionTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

using GostKey = std::array<std::uint32_t, 8>;

// Rounds 1..24 take k0..k7 three times over, rounds 25..32 take k7..k0.
constexpr int GostKeyIndexForRound(int round) { return round < 24 ? round % 8 : 31 - round; }

// The substitution tables as the vector paths look them up: entry 16k + n of `low` is table 2k
// at n, entry 16k + n of `high` is table 2k+1 at n moved to the high four bits. A byte's place
// k in its word thus picks the row, and its nibble the entry.
struct GostNibbleTables {
  std::array<std::uint8_t, 64> low;
  std::array<std::uint8_t, 64> high;
  // The same tables for a path that keeps each byte of a word in a register of its own, with
  // the rotation left by 11 folded in: it moves the entry of byte k's low nibble to bits 3..6
  // of byte k+1, bit 0 of its high nibble's entry to bit 7 of byte k+1 and bits 1..3 of that
  // entry to bits 0..2 of byte k+2. Row k of `toNext` takes the low nibble of byte k, rows k of
  // `highToNext` and `highToSecond` its high nibble with bit 3 flipped, since that path holds
  // every byte plus 0x80.
  std::array<std::uint8_t, 64> toNext;
  std::array<std::uint8_t, 64> highToNext;
  std::array<std::uint8_t, 64> highToSecond;
};

// The 32-round encryption of GOST 28147-89 over a 64-bit value held as X0 (bytes 0..3) and
// X1 (bytes 4..7). X1 is the word that enters the round function first; libraries that feed
// the word at bytes 0..3 first give other output and cannot serve this file format.
//
// Everything that depends only on the tables is prepared here, once per run, together with
// the path the gamma takes on this processor; a run shares one cycle between its workers.
class CGostCycle {
 public:
  static constexpr std::size_t kLanes = 8;

  // A path the processor lacks gives the best one it has (ChooseGostPath).
  explicit CGostCycle(const SubstitutionTables& tables, GostPath path = RunGostPath());

  void Encrypt(const GostKey& key, std::uint32_t& x0, std::uint32_t& x1) const;
  // kLanes independent values at once: the rounds of one value depend on each other, those of
  // different values do not, so they are interleaved.
  void EncryptLanes(const GostKey& key, std::uint32_t* x0, std::uint32_t* x1) const;

  GostPath Path() const { return m_path; }
  const GostNibbleTables& NibbleTables() const { return m_nibbles; }

 private:
  std::uint32_t Round(std::uint32_t half) const {
    return m_spread[0][half & 0xFF] ^ m_spread[1][(half >> 8) & 0xFF] ^ m_spread[2][(half >> 16) & 0xFF] ^
           m_spread[3][half >> 24];
  }

  GostPath m_path;
  // Two 4-bit tables merged into one byte table per byte of the word, with the rotation left by
  // 11 bits already applied, so a round is four lookups.
  std::array<std::array<std::uint32_t, 256>, 4> m_spread;
  GostNibbleTables m_nibbles;
};
