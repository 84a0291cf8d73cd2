/*
 * Encrypts small files through CCoder and checks the result from outside: its size, its header,
 * its per-file key, and that the test decryptor gets the source back. The failure tests check the
 * other half of the contract, that a refused or broken run leaves an existing destination as it
 * was and adds no entry to the directory. Each CoderTest case works in its own temporary
 * directory, and the directory entry counts are what reveal leftovers.
 */
#include "coder/Coder.h"

#include "support/Decryptor.h"
#include "support/EncryptToPath.h"
#include "support/Files.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>

namespace {

// Settings with a key and a table set given explicitly, so that developmentKey is not the only
// path exercised. If reading fails, the failure is recorded and default settings are returned, so
// the caller still gets a usable object.
LoaderSettings ProductionLikeSettings() {
  const Result<LoaderSettings> read =
      ReadLoaderSettings("f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff0123456789abcdef", "z");
  EXPECT_TRUE(read.Ok()) << read.Why().text;
  return read.ValueOr(LoaderSettings());
}

// A source that cannot be opened gives false before the destination is touched, because the second
// operand is then not evaluated.
bool EncryptPath(CCoder& coder, const std::string& source, const std::string& destination) {
  CInputFile input = OpenInput(source);
  return input.IsOpen() && EncryptToPath(coder, input, destination);
}

// Counts direct children, subdirectories included, without descending. A temporary file left
// beside an output would raise the number.
std::size_t EntriesIn(const std::string& directory) {
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(directory); it != std::filesystem::directory_iterator(); ++it)
    ++count;
  return count;
}

class CoderTest : public testing::Test {
 protected:
  ScopedTempDir m_dir;
  CSystemDrawSource m_draws;
};

TEST_F(CoderTest, EncryptedFilesDecryptToTheirSource) {
  const LoaderSettings settingsSets[] = {DevelopmentSettings(), ProductionLikeSettings()};
  for (const LoaderSettings& settings : settingsSets) {
    // The sizes cover an empty source, both sides of an 8-byte boundary, and a body of several
    // megabytes that ends in a partial block.
    for (std::size_t size : {0, 1, 7, 8, 9, 4096, 3 * 1024 * 1024 + 5}) {
      SCOPED_TRACE(testing::Message() << "size " << size << (settings.developmentKey ? " development" : " set"));
      const std::string source = BinaryContent(size);
      WriteFile(m_dir / "source.lsp", source);
      CCoder coder(settings, m_draws);
      ASSERT_TRUE(EncryptPath(coder, m_dir / "source.lsp", m_dir / "out.lsp"));
      const std::string encrypted = ReadFile(m_dir / "out.lsp");
      // The 61 bytes are the 41-byte header and the 20-byte stored per-file key; the body adds no
      // padding, so an empty source gives exactly 61.
      ASSERT_EQ(encrypted.size(), size + 61);
      std::string plain, reason;
      ASSERT_TRUE(DecryptFileBytes(encrypted, settings, plain, reason)) << reason;
      EXPECT_TRUE(plain == source);
      // Shorter bodies are left out: an empty one would compare equal, and a single byte can
      // encrypt to itself by chance.
      if (size >= 8) {
        EXPECT_NE(encrypted.substr(61, 8), source.substr(0, 8));
      }
    }
  }
}

TEST_F(CoderTest, HeaderAndPerFileKeyAreAsTheLoaderReadsThem) {
  WriteFile(m_dir / "a.lsp", "(princ)");
  CCoder coder(DevelopmentSettings(), m_draws);
  ASSERT_TRUE(EncryptPath(coder, m_dir / "a.lsp", m_dir / "a.out"));
  const std::string encrypted = ReadFile(m_dir / "a.out");
  // The explicit length is needed because the header contains zero bytes; built from the literal
  // alone, the string would end at the first of them.
  EXPECT_EQ(encrypted.substr(0, 41), std::string("Veltrona ENCRYPTED LISP file\r\n\x1a"
                                                 "\x02\x00\x04\x00\x00\x00\x00\x00\x14\x00",
                                                 41));
  // Each key byte must have odd parity: 0x01 with one bit set passes, 0x03 with two does not.
  for (char byte : StoredPerFileKey(encrypted))
    EXPECT_EQ(std::bitset<8>(static_cast<unsigned char>(byte)).count() % 2, 1u);
}

// Source and settings stay the same, so only the draws can make the keys differ. The set drops
// duplicates, so a single repeated key would leave 999.
TEST_F(CoderTest, TightLoopGivesEveryFileItsOwnPerFileKey) {
  WriteFile(m_dir / "a.lsp", "(setq x 1)");
  std::set<std::string> keys;
  for (int i = 0; i < 1000; ++i) {
    CCoder coder(DevelopmentSettings(), m_draws);
    ASSERT_TRUE(EncryptPath(coder, m_dir / "a.lsp", m_dir / "a.out"));
    keys.insert(StoredPerFileKey(ReadFile(m_dir / "a.out")));
  }
  EXPECT_EQ(keys.size(), 1000u);
}

TEST_F(CoderTest, ReplacesALongerExistingDestination) {
  WriteFile(m_dir / "a.lsp", "short");
  WriteFile(m_dir / "a.out", std::string(10000, 'x'));
  CCoder coder(DevelopmentSettings(), m_draws);
  ASSERT_TRUE(EncryptPath(coder, m_dir / "a.lsp", m_dir / "a.out"));
  // 66 bytes in place of 10000 shows that no tail of the old file survives.
  EXPECT_EQ(ReadFile(m_dir / "a.out").size(), 5u + 61u);
  EXPECT_EQ(EntriesIn(m_dir.Path()), 2u);
}

TEST_F(CoderTest, FailuresLeaveNothingBehind) {
  WriteFile(m_dir / "a.lsp", "(princ)");
  CCoder coder(DevelopmentSettings(), m_draws);
  CInputFile input = OpenInput(m_dir / "a.lsp");
  // Never opened, so encryption has to fail on the input before any output appears.
  CInputFile none;
  EXPECT_FALSE(EncryptToPath(coder, none, m_dir / "x"));
  EXPECT_FALSE(EncryptToPath(coder, input, m_dir / "missing/a.out"));
  std::filesystem::create_directory(m_dir / "dir.out");
  EXPECT_FALSE(EncryptToPath(coder, input, m_dir / "dir.out"));
  // A directory opened for reading fails on the first read: a read error, not an empty source.
  std::filesystem::create_directory(m_dir / "sub");
  WriteFile(m_dir / "kept.out", "old contents");
  // Opening a directory read-only succeeds on POSIX systems, which lets the failure come from the
  // read instead of the open.
  CInputFile unreadable(::open((m_dir / "sub").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(unreadable.IsOpen());
  EXPECT_FALSE(EncryptToPath(coder, unreadable, m_dir / "kept.out"));
  EXPECT_TRUE(unreadable.Failed());
  EXPECT_EQ(ReadFile(m_dir / "kept.out"), "old contents");
  EXPECT_EQ(EntriesIn(m_dir.Path()), 4u);  // a.lsp, dir.out, sub, kept.out
}

TEST_F(CoderTest, FullFileSystemKeepsTheOldDestination) {
  ScopedSmallFileSystem small(m_dir / "small");
  // Mounting depends on the privileges of the test process, so a refusal skips the test instead of
  // failing it.
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  const std::string old = "old encrypted contents";
  WriteFile(m_dir / "small/a.out", old);
  // The test relies on the mounted file system being too small for this source's output, so that
  // writing runs out of space.
  WriteFile(m_dir / "big.lsp", BinaryContent(256 * 1024));
  CCoder coder(DevelopmentSettings(), m_draws);
  EXPECT_FALSE(EncryptPath(coder, m_dir / "big.lsp", m_dir / "small/a.out"));
  EXPECT_EQ(ReadFile(m_dir / "small/a.out"), old);
  EXPECT_EQ(EntriesIn(m_dir / "small"), 1u);
}

// Refuses every builtin key. It takes effect because the coder obtains its key through this
// virtual method.
class CRefusingCoder final : public CCoder {
 public:
  explicit CRefusingCoder(CDrawSource& draws) : CCoder(DevelopmentSettings(), draws) {}
  bool GetBuiltinKey(std::uint8_t, std::int16_t, std::uint16_t& length, std::uint8_t*) override {
    length = 0;
    return false;
  }
};

TEST_F(CoderTest, RefusedBuiltinKeyFailsWithoutOutput) {
  WriteFile(m_dir / "a.lsp", "(princ)");
  CRefusingCoder coder(m_draws);
  EXPECT_FALSE(EncryptPath(coder, m_dir / "a.lsp", m_dir / "a.out"));
  EXPECT_FALSE(Exists(m_dir / "a.out"));
  EXPECT_EQ(EntriesIn(m_dir.Path()), 1u);
}

TEST(CoderBuiltinKey, OnlyAlgorithmTwoWithKeyIndexZeroHasAKey) {
  CSystemDrawSource draws;
  const LoaderSettings settings = ProductionLikeSettings();
  struct Case {
    std::uint8_t algorithm;
    std::int16_t keyIndex;
    bool result;
    // The length is reported separately from success: algorithm 2 gives 40 even for a key index it
    // refuses, while the other algorithms give 0.
    std::uint16_t length;
  } const cases[] = {{2, 0, true, 40}, {2, 1, false, 40}, {2, -1, false, 40}, {1, 0, false, 0}, {0, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.algorithm) << "/" << c.keyIndex);
    CCoder coder(settings, draws);
    // Starts at a value no case expects, so a call that leaves the length unwritten is caught.
    std::uint16_t length = 99;
    std::uint8_t key[40] = {};
    EXPECT_EQ(coder.GetBuiltinKey(c.algorithm, c.keyIndex, length, key), c.result);
    EXPECT_EQ(length, c.length);
    if (c.result) {
      EXPECT_TRUE(std::equal(key, key + 40, settings.builtinKey.begin()));
    }
  }
}

}  // namespace
