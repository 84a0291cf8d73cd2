#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The gamma's counter: X0 and X1 of the synchronization register.
using GostCounter = std::array<std::uint32_t, 2>;

// GOST 28147-89 counter steps. X0 advances by 0x01010101 modulo 2^32. X1 advances by
// 0x01010104 modulo 2^32 - 1, an end-around carry, with one quirk the loader shares: from
// exactly 0xFEFEFEFC the sum wraps to 0 and gets no carry.
constexpr std::uint32_t kCounterStepX0 = 0x01010101u;
constexpr std::uint32_t kCounterStepX1 = 0x01010104u;
constexpr std::uint32_t StepCounterX0(std::uint32_t x0) { return x0 + kCounterStepX0; }
constexpr std::uint32_t StepCounterX1(std::uint32_t x1) {
  return x1 + kCounterStepX1 + (x1 > 0xFEFEFEFCu ? 1u : 0u);
}

// From X1 up to this value the next `steps` steps are plain additions, so they can be taken at once.
constexpr std::uint32_t LastPlainCounterX1(std::uint32_t steps) { return 0xFFFFFFFFu - steps * kCounterStepX1; }

// The counter `steps` steps on, as that many single steps leave it: X0 in one multiplication, X1
// in runs of plain additions between its wraps (one about every 254 steps).
inline GostCounter AdvanceCounter(GostCounter counter, std::uint64_t steps) {
  counter[0] += static_cast<std::uint32_t>(steps) * kCounterStepX0;
  std::uint32_t x1 = counter[1];
  while (steps > 0) {
    const std::uint64_t plain = std::min<std::uint64_t>(steps, (0xFFFFFFFFu - x1) / kCounterStepX1);
    x1 += static_cast<std::uint32_t>(plain) * kCounterStepX1;
    steps -= plain;
    if (steps > 0) {
      x1 = StepCounterX1(x1);
      --steps;
    }
  }
  counter[1] = x1;
  return counter;
}
