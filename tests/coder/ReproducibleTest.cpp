// Reproducible outputs: the per-file key comes from the source's content.
#include "coder/Coder.h"
#include "coder/ReproducibleKey.h"
#include "crypto/KeyWords.h"
#include "support/Decryptor.h"
#include "support/EncryptToPath.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

class ReproducibleTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeDerivationKey(m_settings, m_derivation)); }

  // Encrypts `input` with derived keys into out.lsp; the file's bytes, or "" when it failed.
  std::string Encrypt(std::FILE* input, bool* sourceChanged = nullptr) {
    CCoder coder(m_settings, m_draws);
    coder.DeriveKeysFrom(&m_derivation);
    const bool encrypted = EncryptToPath(coder, input, m_dir / "out.lsp");
    std::fclose(input);
    if (sourceChanged != nullptr) *sourceChanged = coder.SourceChanged();
    return encrypted ? ReadFile(m_dir / "out.lsp") : std::string();
  }

  std::string EncryptText(const std::string& text) {
    WriteFile(m_dir / "source.lsp", text);
    return Encrypt(std::fopen((m_dir / "source.lsp").c_str(), "rb"));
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
// when a source is rewritten between its two readings.
struct ShiftingFile {
  std::string first, second;
  const std::string* current = &first;
  std::size_t at = 0;
};

ssize_t ReadShifting(void* cookie, char* buffer, size_t size) {
  auto* file = static_cast<ShiftingFile*>(cookie);
  const size_t n = std::min(size, file->current->size() - file->at);
  std::memcpy(buffer, file->current->data() + file->at, n);
  file->at += n;
  return static_cast<ssize_t>(n);
}

int SeekShifting(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<ShiftingFile*>(cookie);
  if (whence != SEEK_SET || *offset != 0) return -1;
  file->current = &file->second;
  file->at = 0;
  return 0;
}

TEST_F(ReproducibleTest, ASourceThatChangesBetweenItsReadingsGivesNoFile) {
  ShiftingFile shifting{std::string(5000, 'x'), std::string(5000, 'x')};
  shifting.second[4321] = 'y';
  std::FILE* input = fopencookie(&shifting, "rb", {ReadShifting, nullptr, SeekShifting, nullptr});
  ASSERT_NE(input, nullptr);
  bool changed = false;
  EXPECT_EQ(Encrypt(input, &changed), "");
  EXPECT_TRUE(changed);
  EXPECT_FALSE(Exists(m_dir / "out.lsp"));
}

}  // namespace
