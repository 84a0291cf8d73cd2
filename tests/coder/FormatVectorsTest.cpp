// The known answers in data/format-vectors.txt come from an implementation of the format that
// shares no code with this tool: the tool must write those files, and the test decryptor must
// read them.
#include "coder/Coder.h"
#include "crypto/EncryptRu.h"
#include "crypto/GostPaths.h"
#include "crypto/KeyWords.h"
#include "support/Decryptor.h"
#include "support/EncryptToPath.h"
#include "support/Files.h"
#include "support/FormatVectors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Hands out a case's draws, once each and in order: the file's key must be made of exactly
// these, with no draw taken before or after it.
class CScriptedDraws final : public CDrawSource {
 public:
  explicit CScriptedDraws(const std::vector<std::uint16_t>& draws) : m_draws(draws) {}
  bool Draw(std::uint16_t& value) override {
    if (m_next == m_draws.size()) return false;
    value = m_draws[m_next++];
    return true;
  }
  std::size_t Taken() const { return m_next; }

 private:
  const std::vector<std::uint16_t>& m_draws;
  std::size_t m_next = 0;
};

std::vector<FormatVector> Cases() {
  std::vector<FormatVector> cases;
  std::string error;
  EXPECT_TRUE(ReadFormatVectors(ReadFile(std::string(LSPENCRYPT_TEST_DATA) + "/format-vectors.txt"), cases, error))
      << error;
  EXPECT_EQ(cases.size(), 9u);
  return cases;
}

LoaderSettings SettingsFor(const FormatVector& vector) {
  LoaderSettings settings;
  std::string error;
  EXPECT_TRUE(ReadLoaderSettings(vector.key.c_str(), vector.tables.c_str(), settings, error)) << error;
  return settings;
}

// Large files are not printed whole when they differ.
void ExpectSameBytes(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  EXPECT_TRUE(actual == expected) << "sizes " << actual.size() << " and " << expected.size()
                                  << ", first difference at byte " << at;
}

class FormatVectorsPath : public CGostPathTest {};

TEST_P(FormatVectorsPath, CoderWritesEveryCaseByteForByte) {
  ScopedTempDir dir;
  int written = 0;
  for (const FormatVector& vector : Cases()) {
    if (!vector.hasDraws) continue;
    SCOPED_TRACE(vector.name);
    WriteFile(dir / "source.lsp", vector.plain);
    CScriptedDraws draws(vector.draws);
    const LoaderSettings settings = SettingsFor(vector);
    CCoder coder(settings, draws, Cycle(settings.tables));
    CInputFile input = OpenInput(dir / "source.lsp");
    ASSERT_TRUE(input.IsOpen());
    const bool encrypted = EncryptToPath(coder, input, dir / "out.lsp").Ok();
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(draws.Taken(), vector.draws.size());
    ExpectSameBytes(ReadFile(dir / "out.lsp"), vector.file);
    ++written;
  }
  EXPECT_EQ(written, 7);
}

// Includes the cases whose counter crosses a carry, which no draws can make.
TEST_P(FormatVectorsPath, CipherReproducesEveryBodyFromItsKey) {
  for (const FormatVector& vector : Cases()) {
    SCOPED_TRACE(vector.name);
    const LoaderSettings settings = SettingsFor(vector);
    std::uint8_t keyBlock[40];
    std::copy_n(settings.builtinKey.begin(), 20, keyBlock);
    std::copy_n(vector.file.begin() + 41, 20, keyBlock + 20);
    const std::vector<std::uint16_t> none;
    CScriptedDraws draws(none);
    CEncryptRu cipher(Cycle(settings.tables), draws);
    cipher.SetKey(keyBlock);
    std::string body = vector.plain;
    cipher.EncryptBuffer(reinterpret_cast<std::uint8_t*>(&body[0]), body.size(), true);
    ExpectSameBytes(body, vector.file.substr(61));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FormatVectorsPath, testing::ValuesIn(kAllGostPaths), GostPathTestName);

TEST(FormatVectors, DecryptorRecoversEveryCase) {
  for (const FormatVector& vector : Cases()) {
    SCOPED_TRACE(vector.name);
    std::string plain, reason;
    ASSERT_TRUE(DecryptFileBytes(vector.file, SettingsFor(vector), plain, reason)) << reason;
    ExpectSameBytes(plain, vector.plain);
  }
}

}  // namespace
