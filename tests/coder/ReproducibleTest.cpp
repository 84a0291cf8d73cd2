// Reproducible outputs: the per-file key comes from the source's content.
#include "coder/Coder.h"
#include "coder/ReproducibleKey.h"
#include "crypto/KeyWords.h"
#include "platform/SystemError.h"
#include "support/Decryptor.h"
#include "support/EncryptToPath.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class ReproducibleTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeDerivationKey(m_settings, m_derivation)); }

  // Encrypts `input` with derived keys into out.lsp; the file's bytes, or "" when it failed.
  std::string Encrypt(CInputFile input, bool* sourceChanged = nullptr) {
    CCoder coder(m_settings, m_draws);
    coder.DeriveKeysFrom(&m_derivation);
    const Status encrypted = EncryptToPath(coder, input, m_dir / "out.lsp");
    if (sourceChanged != nullptr) *sourceChanged = encrypted.Error() == FileError::kChangedWhileRead;
    return encrypted ? ReadFile(m_dir / "out.lsp") : std::string();
  }

  std::string EncryptText(const std::string& text) {
    WriteFile(m_dir / "source.lsp", text);
    return Encrypt(OpenInput(m_dir / "source.lsp"));
  }

  std::string Decrypted(const std::string& file) {
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(file, m_settings, plain, reason)) << reason;
    return plain;
  }

  LoaderSettings m_settings = DevelopmentSettings();
  DerivationKey m_derivation{};
  CSystemDrawSource m_draws;
  ScopedTempDir m_dir;
};

TEST_F(ReproducibleTest, TheKeyFollowsTheContentAndNothingElse) {
  const std::string source(100000, 'a');
  std::string changed = source;
  changed[77777] = 'b';
  const std::string first = EncryptText(source);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(EncryptText(source), first);
  const std::string other = EncryptText(changed);
  EXPECT_NE(StoredPerFileKey(other), StoredPerFileKey(first));
  EXPECT_EQ(Decrypted(first), source);
  EXPECT_EQ(Decrypted(other), changed);
}

// A file that reads one way and, once read back from its start, another: what the coder sees
// when a source is rewritten between its two readings. /proc/self/io counts the bytes this
// process has read, so every reading of it differs from the one before.
TEST_F(ReproducibleTest, ASourceThatChangesBetweenItsReadingsGivesNoFile) {
  CInputFile input = OpenInput("/proc/self/io");
  if (!input.IsOpen()) GTEST_SKIP() << "no /proc/self/io here";
  bool changed = false;
  EXPECT_EQ(Encrypt(std::move(input), &changed), "");
  EXPECT_TRUE(changed);
  EXPECT_FALSE(Exists(m_dir / "out.lsp"));
}

}  // namespace
