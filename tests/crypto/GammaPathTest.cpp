// The gamma through every path against a gamma written out here from the format: libgcrypt's
// cycle (the test decryptor's reference cycle) and the counter steps as the loader takes them.
#include "crypto/EncryptRu.h"
#include "crypto/GostGammaVector.h"
#include "crypto/GostPaths.h"
#include "support/LittleEndian.h"
#include "support/ReferenceCycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// X1 adds 0x01010104 modulo 2^32 - 1, except that from 0xFEFEFEFC it wraps to 0 with no carry.
void ReferenceStep(std::uint32_t& x0, std::uint32_t& x1) {
  x0 += 0x01010101u;
  const std::uint64_t sum = std::uint64_t{x1} + 0x01010104u;
  x1 = sum <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(sum)
       : sum == 0x100000000u ? 0u
                             : static_cast<std::uint32_t>(sum - 0xFFFFFFFFu);
}

std::vector<std::uint8_t> ReferenceGamma(const SubstitutionTables& tables, const std::uint8_t keyBlock[40],
                                         std::vector<std::uint8_t> data, bool first) {
  const CReferenceCycle cycle(tables, keyBlock);
  EXPECT_TRUE(cycle.Ready());
  std::uint32_t x0 = LoadLe(keyBlock + 32);
  std::uint32_t x1 = LoadLe(keyBlock + 36);
  if (first && !data.empty()) cycle.Encrypt(x0, x1);
  for (std::size_t offset = 0; offset < data.size(); offset += 8) {
    ReferenceStep(x0, x1);
    std::uint32_t g0 = x0;
    std::uint32_t g1 = x1;
    cycle.Encrypt(g0, g1);
    std::uint8_t gamma[8];
    StoreLe(gamma, g0);
    StoreLe(gamma + 4, g1);
    for (std::size_t j = 0; j < 8 && offset + j < data.size(); ++j) data[offset + j] ^= gamma[j];
  }
  return data;
}

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return data;
}

void MakeKeyBlock(std::uint8_t keyBlock[40], std::uint8_t seed, std::uint32_t x0, std::uint32_t x1) {
  for (int i = 0; i < 32; ++i) keyBlock[i] = static_cast<std::uint8_t>(seed ^ (i * 11 + 3));
  StoreLe(keyBlock + 32, x0);
  StoreLe(keyBlock + 36, x1);
}

SubstitutionTables Named(const char* name) {
  SubstitutionTables tables{};
  EXPECT_TRUE(FindNamedTables(name, tables));
  return tables;
}

// Tables no library names: each row of cryptopro-a turned by its own amount.
SubstitutionTables Custom() {
  SubstitutionTables tables = Named("cryptopro-a");
  for (int j = 0; j < 8; ++j) std::rotate(tables[j].begin(), tables[j].begin() + 2 * j + 1, tables[j].end());
  return tables;
}

// Long buffers are not printed whole when they differ.
testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at byte " << at << " (block " << at / 8 << ")";
}

class GammaPath : public CGostPathTest {
 protected:
  std::vector<std::uint8_t> Encrypt(const SubstitutionTables& tables, const std::uint8_t keyBlock[40],
                                    std::vector<std::uint8_t> data, bool first,
                                    const std::vector<std::size_t>& calls = {}) const {
    CSystemDrawSource draws;
    CEncryptRu cipher(Cycle(tables), draws);
    cipher.SetKey(keyBlock);
    std::size_t offset = 0;
    for (std::size_t size : calls) {
      cipher.EncryptBuffer(data.data() + offset, size, first && offset == 0);
      offset += size;
    }
    cipher.EncryptBuffer(data.data() + offset, data.size() - offset, first && offset == 0);
    return data;
  }
};

// Sizes around the pass of every path (8, 64 and 96 blocks: 64, 512 and 768 bytes), and large
// ones.
TEST_P(GammaPath, EqualsTheReferenceForEverySizeAndTableSet) {
  const struct {
    const char* name;
    SubstitutionTables tables;
  } sets[] = {{"test", Named("test")}, {"cryptopro-a", Named("cryptopro-a")}, {"z", Named("z")}, {"custom", Custom()}};
  for (const auto& set : sets) {
    std::uint8_t keyBlock[40];
    MakeKeyBlock(keyBlock, 0x5C, 0x01234567u, 0x89ABCDEFu);
    for (std::size_t size : {0, 1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 255, 256, 257, 263, 511, 512, 513, 767, 768, 769, 1000, 4096,
                              100003}) {
      SCOPED_TRACE(testing::Message() << set.name << ", " << size << " bytes");
      const std::vector<std::uint8_t> plain = Pattern(size, 5);
      EXPECT_TRUE(
          SameBytes(Encrypt(set.tables, keyBlock, plain, true), ReferenceGamma(set.tables, keyBlock, plain, true)));
    }
  }
}

// With `first` false the counter starts from the stored words themselves, so it can be put just
// before X1's carry and its 0xFEFEFEFC boundary, at every block of a pass, and before X0's wrap.
TEST_P(GammaPath, CounterCarriesAtEveryBlockOfAPass) {
  const SubstitutionTables tables = Named("z");
  constexpr std::uint32_t kLongestPass = std::max(kAvx2GammaBlocks, kAvx512GammaBlocks);
  const std::vector<std::uint8_t> plain = Pattern(8 * (kLongestPass + 4) + 3, 9);
  for (std::uint32_t before : {0xFEFEFEFBu, 0xFEFEFEFCu, 0xFEFEFEFDu, 0xFFFFFFFFu}) {
    for (std::uint32_t steps = 0; steps < kLongestPass + 2; ++steps) {
      SCOPED_TRACE(testing::Message() << std::hex << before << " less " << std::dec << steps << " steps");
      std::uint8_t keyBlock[40];
      MakeKeyBlock(keyBlock, static_cast<std::uint8_t>(steps), 0xFFFFFFFFu - steps * 0x01010101u,
                   before - steps * 0x01010104u);
      EXPECT_TRUE(SameBytes(Encrypt(tables, keyBlock, plain, false), ReferenceGamma(tables, keyBlock, plain, false)));
    }
  }
}

// The round adds a key word to a half: the carries from byte to byte are the easiest part to get
// wrong where a path adds byte by byte. Key bytes at the edges make them carry always (0xFF),
// only when a carry comes in to an all-ones byte (0x00), or sit at a signed compare's edge.
TEST_P(GammaPath, KeysWithBytesAtTheCarryEdges) {
  const SubstitutionTables tables = Named("cryptopro-a");
  const std::vector<std::uint8_t> plain = Pattern(8 * 300 + 5, 3);
  const std::uint8_t patterns[][4] = {{0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0x00},
                                      {0x00, 0xFF, 0x00, 0xFF}, {0x7F, 0x80, 0x7F, 0x80}, {0x01, 0xFF, 0xFF, 0xFE},
                                      {0xFF, 0xFF, 0x00, 0x80}, {0x80, 0x00, 0xFF, 0x7F}};
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(testing::Message() << std::hex << int{pattern[0]} << " " << int{pattern[1]} << " "
                                    << int{pattern[2]} << " " << int{pattern[3]});
    std::uint8_t keyBlock[40];
    MakeKeyBlock(keyBlock, 0, 0x00FF00FFu, 0x7F80FF00u);
    for (int i = 0; i < 32; ++i) keyBlock[i] = pattern[i % 4];
    EXPECT_TRUE(SameBytes(Encrypt(tables, keyBlock, plain, true), ReferenceGamma(tables, keyBlock, plain, true)));
  }
}

// The coder hands over whole blocks and a last short one; a stream goes on where the last call
// left it, wherever a call ends inside a path's pass.
TEST_P(GammaPath, AStreamContinuesAcrossCalls) {
  const SubstitutionTables tables = Named("test");
  std::uint8_t keyBlock[40];
  MakeKeyBlock(keyBlock, 0xA7, 0xDEADBEEFu, 0xFEFEFE00u);
  const std::vector<std::uint8_t> plain = Pattern(2000, 77);
  const std::vector<std::vector<std::size_t>> splits = {
      {8}, {64}, {8, 8, 8}, {136, 24}, {256, 8, 120}, {1000}, {1992}, {0, 16, 0, 256}, {248, 264, 8}};
  for (const std::vector<std::size_t>& calls : splits) {
    for (bool first : {true, false}) {
      SCOPED_TRACE(testing::Message() << calls.size() << " calls before the last, first call of " << calls[0]
                                      << (first ? ", first" : ""));
      EXPECT_TRUE(
          SameBytes(Encrypt(tables, keyBlock, plain, first, calls), ReferenceGamma(tables, keyBlock, plain, first)));
    }
  }
}

TEST_P(GammaPath, RunningTheGammaTwiceRestoresTheData) {
  std::uint8_t keyBlock[40];
  MakeKeyBlock(keyBlock, 0x31, 0x0u, 0xFEFEFEF0u);
  const std::vector<std::uint8_t> plain = Pattern(4099, 1);
  const std::vector<std::uint8_t> once = Encrypt(DefaultTables(), keyBlock, plain, true);
  EXPECT_NE(once, plain);
  EXPECT_TRUE(SameBytes(Encrypt(DefaultTables(), keyBlock, once, true), plain));
}

INSTANTIATE_TEST_SUITE_P(Paths, GammaPath, testing::ValuesIn(kAllGostPaths), GostPathTestName);

}  // namespace
