#include "crypto/KeyWords.h"

#include <gtest/gtest.h>

#include <bitset>
#include <deque>
#include <set>

namespace {

class CScriptedDraws final : public CDrawSource {
 public:
  explicit CScriptedDraws(std::deque<std::uint16_t> draws) : m_draws(std::move(draws)) {}
  bool Draw(std::uint16_t& value) override {
    if (m_draws.empty()) return false;
    value = m_draws.front();
    m_draws.pop_front();
    ++m_used;
    return true;
  }
  int Used() const { return m_used; }

 private:
  std::deque<std::uint16_t> m_draws;
  int m_used = 0;
};

bool OddParity(std::uint8_t byte) { return std::bitset<8>(byte).count() % 2 == 1; }

TEST(FixParity, FlipsTheHighestOrLowestCandidateByTheDraw) {
  struct Case {
    std::uint8_t in;
    std::uint16_t draw;
    std::uint8_t out;
  } const cases[] = {
      {0x00, 1, 0x80}, {0x00, 2, 0x01}, {0xFF, 3, 0x7F}, {0xFF, 0, 0xFE},
      {0x0F, 1, 0x8F}, {0x0F, 4, 0x1F}, {0x7E, 1, 0x3E}, {0x7E, 0, 0x7C},
      {0x81, 1, 0xC1}, {0x81, 0, 0x83}, {0x3F, 5, 0x1F}, {0x3F, 6, 0x3E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.in) << " draw " << c.draw);
    ASSERT_TRUE(NeedsParityFix(c.in));
    EXPECT_EQ(FixParity(c.in, c.draw), c.out);
    EXPECT_TRUE(OddParity(FixParity(c.in, c.draw)));
  }
}

TEST(FixParity, EveryByteThatNeedsAFixGetsOddParityFromEitherDraw) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    EXPECT_EQ(NeedsParityFix(byte), !OddParity(byte)) << value;
    if (!NeedsParityFix(byte)) continue;
    EXPECT_TRUE(OddParity(FixParity(byte, 0))) << value;
    EXPECT_TRUE(OddParity(FixParity(byte, 1))) << value;
    EXPECT_EQ(std::bitset<8>(byte ^ FixParity(byte, 0)).count(), 1u) << value;
  }
}

TEST(GenerateKeyWords, DrawsTwoPerWordThenOnePerFixedByteLowToHigh) {
  // r1 = 0x7FFE, r2 = 0x00FE: word 0x7FFE00FE. Byte 0 (0xFE, one zero bit) stays; byte 1 (0x00)
  // takes draw 1 -> 0x80; byte 2 (0xFE) stays; byte 3 (0x7F, one zero bit) stays.
  CScriptedDraws draws({0x7FFE, 0x00FE, 1, 0x0000, 0x0000, 0, 1, 0, 1});
  std::uint32_t words[2] = {};
  ASSERT_TRUE(GenerateKeyWords(2, words, true, draws));
  EXPECT_EQ(words[0], 0x7FFE80FEu);
  // Second word 0: bytes low to high take draws 0, 1, 0, 1 -> 01, 80, 01, 80.
  EXPECT_EQ(words[1], 0x80018001u);
  EXPECT_EQ(draws.Used(), 9);
}

TEST(GenerateKeyWords, FailsWhenTheSourceFailsAndWritesNothingForZeroCount) {
  CScriptedDraws empty({});
  std::uint32_t word = 0xDEADBEEF;
  EXPECT_TRUE(GenerateKeyWords(0, &word, true, empty));
  EXPECT_EQ(word, 0xDEADBEEFu);
  EXPECT_FALSE(GenerateKeyWords(1, &word, true, empty));
}

TEST(GenerateKeyWords, SystemSourceGivesOddParityBytesAndNoRepeats) {
  std::set<std::uint32_t> seen;
  CSystemDrawSource system;
  for (int round = 0; round < 200; ++round) {
    std::uint32_t words[10];
    ASSERT_TRUE(GenerateKeyWords(10, words, true, system));
    for (std::uint32_t word : words) {
      for (int byte = 0; byte < 4; ++byte) EXPECT_TRUE(OddParity(static_cast<std::uint8_t>(word >> (8 * byte))));
    }
    seen.insert(words[0]);
  }
  // Draws are 15 bits wide, so bits 15 and 31 start at zero; a repeat among 200 first words of
  // 28 random bits is possible but very unlikely.
  EXPECT_GT(seen.size(), 195u);
}

}  // namespace
