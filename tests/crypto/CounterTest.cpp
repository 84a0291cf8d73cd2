#include "crypto/EncryptRu.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct CounterCase {
  std::uint32_t before;
  std::uint32_t after;
};

TEST(CounterStep, X1AddsModuloTwoToThe32MinusOneWithTheLoaderBoundary) {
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

}  // namespace
