#include "support/TableCycle.h"

#include "crypto/GcryptReference.h"
#include "support/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The cycle the test decryptor uses for unnamed tables must be the one libgcrypt runs for
// named ones, with the word order mapped as in data/gost_ecb_vectors.txt.
TEST(TableCycle, EqualsLibgcryptOnEveryNamedTableSet) {
  const struct {
    const char* name;
    const char* oid;
  } sets[] = {{"test", "1.2.643.2.2.30.0"}, {"cryptopro-a", "1.2.643.2.2.31.1"}, {"z", "1.2.643.7.1.2.5.1.1"}};
  for (const auto& set : sets) {
    SubstitutionTables tables;
    ASSERT_TRUE(FindNamedTables(set.name, tables));
    std::uint32_t state = 0x9E3779B9u;
    // Keys and blocks from a fixed xorshift sequence; the first case is all zero bytes.
    const auto next = [&state](bool zero) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return zero ? std::uint8_t{0} : static_cast<std::uint8_t>(state);
    };
    for (int n = 0; n < 16; ++n) {
      SCOPED_TRACE(testing::Message() << set.name << " " << n);
      std::uint8_t key[32];
      std::uint8_t block[8];
      for (std::uint8_t& byte : key) byte = next(n == 0);
      for (std::uint8_t& byte : block) byte = next(n == 0);
      std::uint8_t swapped[8];
      std::uint8_t library[8];
      std::memcpy(swapped, block + 4, 4);
      std::memcpy(swapped + 4, block, 4);
      ASSERT_TRUE(GcryptEncryptBlock(set.oid, key, swapped, library));

      std::uint32_t words[8];
      for (int i = 0; i < 8; ++i) words[i] = LoadLe(key + 4 * i);
      std::uint32_t x0 = LoadLe(block);
      std::uint32_t x1 = LoadLe(block + 4);
      TableCycleEncrypt(tables, words, x0, x1);
      EXPECT_EQ(x0, LoadLe(library + 4));
      EXPECT_EQ(x1, LoadLe(library));
    }
  }
}

}  // namespace
