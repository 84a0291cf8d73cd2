#pragma once

#include "platform/DrawSource.h"

#include <cstdint>

// Makes `value`'s number of 1 bits odd, as key bytes must have: an odd number of 0 bits leaves
// the byte as it is; otherwise one bit is flipped, chosen by the draw (odd: the highest
// candidate, even: the lowest). Only called for bytes that need it.
std::uint8_t FixParity(std::uint8_t value, std::uint16_t draw);
bool NeedsParityFix(std::uint8_t value);

// Fills `count` words: two draws per word (r1 << 16 | r2), then one draw for each byte that
// needs its parity fixed, bytes from low to high. False when the source failed.
bool GenerateKeyWords(int count, std::uint32_t* words, bool reseed, CDrawSource& source);
