/*
 * Checks the two counter step functions against fixed values around their wraps, then uses them as
 * the yardstick for AdvanceCounter, which takes many steps in one call.
 */
#include "crypto/EncryptRu.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct CounterCase {
  std::uint32_t before;
  std::uint32_t after;
};

TEST(CounterStep, X1AddsModuloTwoToThe32MinusOneWithTheLoaderBoundary) {
  // From 0xFEFEFEFC the sum is exactly 2^32 and gives 0; from 0xFEFEFEFD it is one more, and the
  // carry is added back, giving 2. No carry arises from 0xFEFEFEFB.
  const CounterCase cases[] = {
      {0x00000000u, 0x01010104u}, {0xFEFEFEFBu, 0xFFFFFFFFu}, {0xFEFEFEFCu, 0x00000000u},
      {0xFEFEFEFDu, 0x00000002u}, {0xFFFFFFFFu, 0x01010104u}, {0x12345678u, 0x1335577Cu},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before);
    EXPECT_EQ(StepCounterX1(c.before), c.after);
  }
}

TEST(CounterStep, X0WrapsModuloTwoToThe32) {
  const CounterCase cases[] = {{0x00000000u, 0x01010101u}, {0xFEFEFEFEu, 0xFFFFFFFFu}, {0xFEFEFEFFu, 0x00000000u},
                               {0xFFFFFFFFu, 0x01010100u}};
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before);
    EXPECT_EQ(StepCounterX0(c.before), c.after);
  }
}

TEST(CounterStep, AdvancingManyStepsAtOnceEqualsSingleSteps) {
  // Starts just before each kind of wrap, and far from any.
  const GostCounter starts[] = {{0u, 0u}, {0xFEFEFEFFu, 0xFEFEFEFCu}, {0x12345678u, 0xFEFEFEF0u}, {1u, 0xFFFFFFFFu},
                                {0xFFFFFFFFu, 0xFEFEFEFDu}};
  for (const GostCounter& start : starts) {
    GostCounter stepped = start;
    for (std::uint64_t steps = 0; steps <= 3000; ++steps) {
      SCOPED_TRACE(testing::Message() << std::hex << start[0] << " " << start[1] << std::dec << " + " << steps);
      // Compared before stepping, so zero steps must return the start itself.
      ASSERT_EQ(AdvanceCounter(start, steps), stepped);
      stepped = {StepCounterX0(stepped[0]), StepCounterX1(stepped[1])};
    }
  }
}

}  // namespace
