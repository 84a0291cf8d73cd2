#include "crypto/EncryptRu.h"

#include "crypto/ByteOrder.h"
#include "crypto/GostPaths.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <vector>

namespace {

// Only GenerateKey draws; the other tests set their key.
CDrawSource& Draws() {
  static CSystemDrawSource draws;
  return draws;
}

// Hands out a fixed run of draws and counts them.
class CCountedDraws final : public CDrawSource {
 public:
  bool Draw(std::uint16_t& value) override {
    value = static_cast<std::uint16_t>((m_taken++ * 7919u) & 0x7FFFu);
    return true;
  }
  std::size_t Taken() const { return m_taken; }

 private:
  std::size_t m_taken = 0;
};

std::vector<std::uint8_t> KeyBlock() {
  std::vector<std::uint8_t> block(40);
  for (int i = 0; i < 40; ++i) block[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 11));
  return block;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 5);
  return data;
}

// One call per block, each on a block of its own: the portable path, and no call that could
// share work with the next.
std::vector<std::uint8_t> ByBlocks(std::vector<std::uint8_t> data) {
  CEncryptRu cipher(std::make_shared<const CGostCycle>(DefaultTables(), GostPath::kPortable), Draws());
  cipher.SetKey(KeyBlock().data());
  for (std::size_t offset = 0; offset < data.size(); offset += 8) {
    const std::size_t length = std::min<std::size_t>(8, data.size() - offset);
    std::vector<std::uint8_t> block(data.begin() + offset, data.begin() + offset + length);
    cipher.EncryptBuffer(block.data(), length, offset == 0);
    std::copy(block.begin(), block.end(), data.begin() + offset);
  }
  return data;
}

// Every worker shares one draw source, under its lock: a cipher takes draws for the key it
// writes to the file and for nothing else.
TEST(EncryptRu, DrawsOnlyForAGeneratedKey) {
  struct Case {
    const char* name;
    std::unique_ptr<CEncryptRu> (*make)(CDrawSource& draws);
  };
  const Case cases[] = {
      {"from tables", [](CDrawSource& draws) { return std::make_unique<CEncryptRu>(DefaultTables(), draws); }},
      {"from a shared cycle",
       [](CDrawSource& draws) {
         return std::make_unique<CEncryptRu>(std::make_shared<const CGostCycle>(DefaultTables()), draws);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CCountedDraws draws;
    const std::unique_ptr<CEncryptRu> cipher = test.make(draws);
    EXPECT_EQ(draws.Taken(), 0u);
    cipher->SetKey(KeyBlock().data());
    std::vector<std::uint8_t> data = Pattern(100);
    cipher->EncryptBuffer(data.data(), data.size(), true);
    EXPECT_EQ(draws.Taken(), 0u);
    std::uint8_t generated[40];
    ASSERT_TRUE(cipher->GenerateKey(generated));
    // Two draws for each of the ten words, and one for each byte whose parity is fixed.
    EXPECT_GE(draws.Taken(), 20u);
    EXPECT_LE(draws.Taken(), 60u);
  }
}

TEST(EncryptRu, AnswersTheHeaderNumbers) {
  CEncryptRu cipher(DefaultTables(), Draws());
  EXPECT_EQ(cipher.GetAlgorithm(), 2);
  EXPECT_EQ(cipher.GetMode(), 0);
  EXPECT_EQ(cipher.GetKeySize(), 40);
}

// The gamma is the cycle applied to the counter; the counter starts from the encrypted IV on a
// first block and from the IV itself otherwise.
TEST(EncryptRu, FirstBlockEncryptsTheIvBeforeTheCounterStep) {
  const std::vector<std::uint8_t> key = KeyBlock();
  GostKey words;
  for (int i = 0; i < 8; ++i) words[i] = Load32(key.data() + 4 * i);
  const CGostCycle cycle(DefaultTables());
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    std::uint32_t x0 = Load32(key.data() + 32);
    std::uint32_t x1 = Load32(key.data() + 36);
    if (first) cycle.Encrypt(words, x0, x1);
    x0 = StepCounterX0(x0);
    x1 = StepCounterX1(x1);
    cycle.Encrypt(words, x0, x1);

    CEncryptRu cipher(DefaultTables(), Draws());
    cipher.SetKey(key.data());
    std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cipher.EncryptBuffer(block, sizeof block, first);
    EXPECT_EQ(Load32(block), x0 ^ Load32(std::vector<std::uint8_t>{1, 2, 3, 4}.data()));
    EXPECT_EQ(Load32(block + 4), x1 ^ Load32(std::vector<std::uint8_t>{5, 6, 7, 8}.data()));
  }
}

TEST(EncryptRu, RunningTheGammaTwiceRestoresTheData) {
  const std::vector<std::uint8_t> plain = Pattern(1000);
  const std::vector<std::uint8_t> once = ByBlocks(plain);
  EXPECT_NE(once, plain);
  EXPECT_EQ(ByBlocks(once), plain);
}

class EncryptRuPath : public CGostPathTest {};

TEST_P(EncryptRuPath, BufferOperationEqualsBlockByBlock) {
  for (std::size_t size : {0, 1, 7, 8, 9, 127, 128, 129, 511, 512, 513, 1000, 4096, 100003}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> data = Pattern(size);
    CEncryptRu cipher(Cycle(DefaultTables()), Draws());
    cipher.SetKey(KeyBlock().data());
    cipher.EncryptBuffer(data.data(), data.size(), true);
    EXPECT_EQ(data, ByBlocks(Pattern(size)));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, EncryptRuPath, testing::ValuesIn(kAllGostPaths), GostPathTestName);

TEST(EncryptRu, BufferOperationContinuesAStreamAcrossCalls) {
  std::vector<std::uint8_t> data = Pattern(64 * 3 + 5);
  CEncryptRu cipher(DefaultTables(), Draws());
  cipher.SetKey(KeyBlock().data());
  cipher.EncryptBuffer(data.data(), 64, true);
  cipher.EncryptBuffer(data.data() + 64, 72, false);
  cipher.EncryptBuffer(data.data() + 136, data.size() - 136, false);
  EXPECT_EQ(data, ByBlocks(Pattern(data.size())));
}

// Pieces encrypted apart, each by its own cipher started at its first block, give the stream's
// bytes: pieces on every path, of odd lengths, and one starting past a few counter wraps.
TEST_P(EncryptRuPath, PiecesStartedAtTheirOwnBlockEqualTheStream) {
  const std::vector<std::uint8_t> whole = ByBlocks(Pattern(8 * 700 + 3));
  for (std::size_t pieceBlocks : {1, 3, 64, 255, 256, 257, 700}) {
    SCOPED_TRACE(pieceBlocks);
    std::vector<std::uint8_t> data = Pattern(whole.size());
    for (std::size_t offset = 0; offset < data.size(); offset += pieceBlocks * 8) {
      CEncryptRu cipher(Cycle(DefaultTables()), Draws());
      cipher.SetKey(KeyBlock().data());
      cipher.StartAtBlock(offset / 8);
      cipher.EncryptBuffer(data.data() + offset, std::min(pieceBlocks * 8, data.size() - offset), false);
    }
    EXPECT_EQ(data, whole);
  }
}

TEST(EncryptRu, GenerateKeyFillsOddParityBytesAndLeavesTheKeyAlone) {
  CEncryptRu cipher(DefaultTables(), Draws());
  cipher.SetKey(KeyBlock().data());
  std::uint8_t generated[40];
  ASSERT_TRUE(cipher.GenerateKey(generated));
  for (std::uint8_t byte : generated) EXPECT_EQ(std::bitset<8>(byte).count() % 2, 1u);
  std::vector<std::uint8_t> data = Pattern(64);
  cipher.EncryptBuffer(data.data(), data.size(), true);
  EXPECT_EQ(data, ByBlocks(Pattern(64)));
}

}  // namespace
