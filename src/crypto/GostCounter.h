#pragma once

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
