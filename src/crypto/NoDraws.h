#pragma once

#include "platform/Random.h"

#include <cstdint>

// The draw source of a cipher that only applies a key it was given: reading an output back, or
// encrypting a piece of a file whose key is set already. It never draws, holds nothing, and
// every thread may share it.
class CNoDraws final : public CDrawSource {
 public:
  bool Draw(std::uint16_t&) override { return false; }
};

inline CDrawSource& NoDraws() {
  static CNoDraws draws;
  return draws;
}
