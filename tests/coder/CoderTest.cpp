#include "coder/Coder.h"

#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

LoaderSettings ProductionLikeSettings() {
  LoaderSettings settings;
  std::string error;
  EXPECT_TRUE(ReadLoaderSettings("f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff0123456789abcdef",
                                 "z", settings, error));
  return settings;
}

bool EncryptPath(CCoder& coder, const std::string& source, const std::string& destination) {
  std::FILE* input = std::fopen(source.c_str(), "rb");
  if (input == nullptr) return false;
  const bool ok = coder.EncryptFile(input, destination.c_str());
  std::fclose(input);
  return ok;
}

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
    for (std::size_t size : {0, 1, 7, 8, 9, 4096, 3 * 1024 * 1024 + 5}) {
      SCOPED_TRACE(testing::Message() << "size " << size << (settings.developmentKey ? " development" : " set"));
      const std::string source = BinaryContent(size);
      WriteFile(m_dir / "source.lsp", source);
      CCoder coder(settings, m_draws);
      ASSERT_TRUE(EncryptPath(coder, m_dir / "source.lsp", m_dir / "out.lsp"));
      const std::string encrypted = ReadFile(m_dir / "out.lsp");
      ASSERT_EQ(encrypted.size(), size + 61);
      std::string plain, reason;
      ASSERT_TRUE(DecryptFileBytes(encrypted, settings, plain, reason)) << reason;
      EXPECT_TRUE(plain == source);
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
  EXPECT_EQ(encrypted.substr(0, 41), std::string("Veltrona ENCRYPTED LISP file\r\n\x1a"
                                                 "\x02\x00\x04\x00\x00\x00\x00\x00\x14\x00",
                                                 41));
  for (char byte : StoredPerFileKey(encrypted))
    EXPECT_EQ(std::bitset<8>(static_cast<unsigned char>(byte)).count() % 2, 1u);
}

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
  EXPECT_EQ(ReadFile(m_dir / "a.out").size(), 5u + 61u);
  EXPECT_EQ(EntriesIn(m_dir.Path()), 2u);
}

TEST_F(CoderTest, FailuresLeaveNothingBehind) {
  WriteFile(m_dir / "a.lsp", "(princ)");
  CCoder coder(DevelopmentSettings(), m_draws);
  std::FILE* input = std::fopen((m_dir / "a.lsp").c_str(), "rb");
  EXPECT_FALSE(coder.EncryptFile(nullptr, (m_dir / "x").c_str()));
  EXPECT_FALSE(coder.EncryptFile(input, nullptr));
  EXPECT_FALSE(coder.EncryptFile(input, (m_dir / "missing/a.out").c_str()));
  std::filesystem::create_directory(m_dir / "dir.out");
  EXPECT_FALSE(coder.EncryptFile(input, (m_dir / "dir.out").c_str()));
  std::fclose(input);
  // A directory opened as a stream fails on the first read: a read error, not an empty source.
  std::filesystem::create_directory(m_dir / "sub");
  WriteFile(m_dir / "kept.out", "old contents");
  std::FILE* unreadable = std::fopen((m_dir / "sub").c_str(), "rb");
  ASSERT_NE(unreadable, nullptr);
  EXPECT_FALSE(coder.EncryptFile(unreadable, (m_dir / "kept.out").c_str()));
  std::fclose(unreadable);
  EXPECT_EQ(ReadFile(m_dir / "kept.out"), "old contents");
  EXPECT_EQ(EntriesIn(m_dir.Path()), 4u);  // a.lsp, dir.out, sub, kept.out
}

TEST_F(CoderTest, FullFileSystemKeepsTheOldDestination) {
  ScopedSmallFileSystem small(m_dir / "small");
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  const std::string old = "old encrypted contents";
  WriteFile(m_dir / "small/a.out", old);
  WriteFile(m_dir / "big.lsp", BinaryContent(256 * 1024));
  CCoder coder(DevelopmentSettings(), m_draws);
  EXPECT_FALSE(EncryptPath(coder, m_dir / "big.lsp", m_dir / "small/a.out"));
  EXPECT_EQ(ReadFile(m_dir / "small/a.out"), old);
  EXPECT_EQ(EntriesIn(m_dir / "small"), 1u);
}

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
    std::uint16_t length;
  } const cases[] = {{2, 0, true, 40}, {2, 1, false, 40}, {2, -1, false, 40}, {1, 0, false, 0}, {0, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.algorithm) << "/" << c.keyIndex);
    CCoder coder(settings, draws);
    std::uint16_t length = 99;
    std::uint8_t key[40] = {};
    EXPECT_EQ(coder.GetBuiltinKey(c.algorithm, c.keyIndex, length, key), c.result);
    EXPECT_EQ(length, c.length);
    if (c.result) {
      EXPECT_TRUE(std::equal(key, key + 40, settings.builtinKey.begin()));
    }
  }
}

// An encrypted file is the signature and a header this format writes; anything else that starts
// with the signature is neither.
TEST(IsEncryptedFile, NeedsTheSignatureAndAValidHeader) {
  ScopedTempDir dir;
  const std::string signature("Veltrona ENCRYPTED LISP file\r\n\x1a", 31);
  const std::string valid = EncryptedFileBytes("body");
  const auto changed = [&](std::size_t at, char to) {
    std::string bytes = valid;
    bytes[at] = to;
    return bytes;
  };
  using Kind = FileFormat::Kind;
  struct Case {
    const char* name;
    std::string contents;
    Kind expected;
  } const cases[] = {
      {"empty", "", Kind::kPlain},
      {"one short of the signature", signature.substr(0, 30), Kind::kPlain},
      {"last signature byte differs", changed(30, 0x1B), Kind::kPlain},
      {"zero byte inside the signature", changed(8, '\0'), Kind::kPlain},
      {"case differs", changed(0, 'v'), Kind::kPlain},
      {"plain LISP", "(defun c:x () (princ))" + std::string(60, ' '), Kind::kPlain},
      {"exactly the signature", signature, Kind::kInvalidHeader},
      {"one byte short of a header", valid.substr(0, 60), Kind::kInvalidHeader},
      {"algorithm 1", changed(31, 1), Kind::kInvalidHeader},
      {"mode 1", changed(32, 1), Kind::kInvalidHeader},
      {"key block type 5", changed(33, 5), Kind::kInvalidHeader},
      {"reserved not 0", changed(36, 1), Kind::kInvalidHeader},
      {"key index 1", changed(37, 1), Kind::kInvalidHeader},
      {"key length 16", changed(39, 16), Kind::kInvalidHeader},
      {"a header and no body", valid.substr(0, 61), Kind::kEncrypted},
      {"a header and a body", valid, Kind::kEncrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "f", c.contents);
    EXPECT_EQ(CCoder::IsEncryptedFile((dir / "f").c_str()), c.expected == Kind::kEncrypted);
    // On an open file: from its start, wherever it stands, and it stays there for the reads
    // that follow.
    std::FILE* file = std::fopen((dir / "f").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, static_cast<long>(c.contents.size() / 2), SEEK_SET);
    Kind kind = Kind::kPlain;
    EXPECT_TRUE(CCoder::Classify(file, kind));
    EXPECT_EQ(kind, c.expected);
    EXPECT_EQ(std::ftell(file), static_cast<long>(c.contents.size() / 2));
    std::fclose(file);
  }
  EXPECT_FALSE(CCoder::IsEncryptedFile((dir / "missing").c_str()));
  EXPECT_FALSE(CCoder::IsEncryptedFile(dir.Path().c_str()));
}

}  // namespace
