/*
 * Checks the block cycle against libgcrypt's answers, against itself run in lanes, and against the
 * published Magma example. The stored vector file is parsed by LoadVectors, each line's table
 * setting goes through ReadLoaderSettings to build a cycle, and Encrypt turns byte blocks into the
 * words the cycle works on. A separate test regenerates the file's text, so the stored answers and
 * the generator must change together.
 */
#include "crypto/GostCycle.h"

#include "coder/LoaderSettings.h"
#include "crypto/ByteOrder.h"
#include "crypto/GcryptReference.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

struct Vector {
  std::string tables;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> cipher;
};

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // Two digits make a byte, so "3c59" gives 0x3c and 0x59; an odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

const std::string kVectorFile = std::string(LSPENCRYPT_TEST_DATA) + "/gost_ecb_vectors.txt";

std::vector<Vector> LoadVectors() {
  std::vector<Vector> vectors;
  std::istringstream in(ReadFile(kVectorFile));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string tables, key, plain, cipher;
    fields >> tables >> key >> plain >> cipher;
    vectors.push_back({tables, FromHex(key), FromHex(plain), FromHex(cipher)});
  }
  return vectors;
}

SubstitutionTables TablesFor(const std::string& setting) {
  // The table setting takes the same route as a user's, so names and the 128-digit spelling are
  // both exercised.
  const Result<LoaderSettings> read = ReadLoaderSettings(nullptr, setting.c_str());
  EXPECT_TRUE(read.Ok()) << read.Why().text;
  const LoaderSettings& settings = *read;
  return settings.tables;
}

std::vector<std::uint8_t> Encrypt(const CGostCycle& cycle, const std::vector<std::uint8_t>& keyBytes,
                                  const std::vector<std::uint8_t>& block) {
  GostKey key;
  for (int i = 0; i < 8; ++i) key[i] = Load32(keyBytes.data() + 4 * i);
  std::uint32_t x0 = Load32(block.data());
  std::uint32_t x1 = Load32(block.data() + 4);
  // The cycle replaces both words in place, so the result is stored from the same variables.
  cycle.Encrypt(key, x0, x1);
  std::vector<std::uint8_t> out(8);
  Store32(out.data(), x0);
  Store32(out.data() + 4, x1);
  return out;
}

TEST(GostCycle, KnownAnswersFileMatchesLibgcryptToday) {
  // The whole text is compared, header lines included. If libgcrypt fails, MakeVectorFile returns
  // an error message instead, which cannot match.
  EXPECT_EQ(ReadFile(kVectorFile), MakeVectorFile());
}

TEST(GostCycle, MatchesTheKnownAnswersForEveryTableSet) {
  const std::vector<Vector> vectors = LoadVectors();
  // Four table sets with six inputs each. Without this check an empty file would pass the loop.
  ASSERT_EQ(vectors.size(), 24u);
  for (const Vector& v : vectors) {
    // Shortens the 128-digit table entry in failure messages.
    SCOPED_TRACE(v.tables.substr(0, 16));
    const CGostCycle cycle(TablesFor(v.tables));
    EXPECT_EQ(Encrypt(cycle, v.key, v.plain), v.cipher);
  }
}

// Values interleaved through the portable cycle equal the cycle run one value at a time.
TEST(GostCycle, LanesEqualOneAtATime) {
  const CGostCycle cycle(TablesFor("cryptopro-a"), GostPath::kPortable);
  const GostKey key = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u, 1u, 2u, 3u, 0xFFFFFFFFu};
  std::uint32_t x0[CGostCycle::kLanes];
  std::uint32_t x1[CGostCycle::kLanes];
  // Each lane gets its own values, so a mix-up between lanes shows: lane 0 starts from 0 and
  // 0xFEFFFE6D, lane 1 from 0x11111111 and 0xFDFFFCDA.
  for (std::size_t i = 0; i < CGostCycle::kLanes; ++i) {
    x0[i] = static_cast<std::uint32_t>(i * 0x11111111u);
    x1[i] = static_cast<std::uint32_t>(~i * 0x01000193u);
  }
  // The copies must be taken before EncryptLanes, which overwrites x0 and x1.
  std::vector<std::uint32_t> e0(x0, x0 + CGostCycle::kLanes), e1(x1, x1 + CGostCycle::kLanes);
  for (std::size_t i = 0; i < CGostCycle::kLanes; ++i) cycle.Encrypt(key, e0[i], e1[i]);
  cycle.EncryptLanes(key, x0, x1);
  EXPECT_EQ(std::vector<std::uint32_t>(x0, x0 + CGostCycle::kLanes), e0);
  EXPECT_EQ(std::vector<std::uint32_t>(x1, x1 + CGostCycle::kLanes), e1);
}

// Without the word-order mapping libgcrypt gives other output: the mapping is what makes it a
// reference for this format.
TEST(GostCycle, UnmappedLibgcryptOutputDiffers) {
  for (const Vector& v : LoadVectors()) {
    // The identifier passed below is that of the test tables, so other entries would differ for
    // the wrong reason.
    if (v.tables != "test") continue;
    std::uint8_t direct[8];
    ASSERT_TRUE(GcryptEncryptBlock("1.2.643.2.2.30.0", v.key.data(), v.plain.data(), direct));
    EXPECT_NE(std::vector<std::uint8_t>(direct, direct + 8), v.cipher);
  }
}

// GOST R 34.12-2015 (Magma) worked example: with the tc26 Z tables the cycle is Magma with X0
// as the high word and X1 as the low word; the key's first four bytes, read big-endian, are k0.
TEST(GostCycle, ReproducesTheMagmaWorkedExample) {
  const CGostCycle cycle(TablesFor("z"));
  // Given as word values rather than through Load32, because the example's key is read big-endian.
  const GostKey key = {0xffeeddccu, 0xbbaa9988u, 0x77665544u, 0x33221100u,
                       0xf0f1f2f3u, 0xf4f5f6f7u, 0xf8f9fafbu, 0xfcfdfeffu};
  std::uint32_t x0 = 0xfedcba98u;
  std::uint32_t x1 = 0x76543210u;
  cycle.Encrypt(key, x0, x1);
  EXPECT_EQ(x0, 0x4ee901e5u);
  EXPECT_EQ(x1, 0xc2d8ca3du);
}

}  // namespace
