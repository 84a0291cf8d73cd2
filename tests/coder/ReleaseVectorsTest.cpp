// The known answers in data/release-vectors.txt come from an implementation of the format that
// shares no code with this tool: key check values, and whole files as a reproducible run writes
// them.
#include "coder/Coder.h"
#include "coder/KeyCheck.h"
#include "coder/ReproducibleKey.h"
#include "crypto/GostPaths.h"
#include "support/EncryptToPath.h"
#include "support/Files.h"
#include "support/FormatVectors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Reads and parses the file afresh on each call. The count is checked here because the callers
// only loop over what they get: an empty list would let the key check test pass without comparing
// anything.
std::vector<ReleaseVector> Cases() {
  std::vector<ReleaseVector> cases;
  std::string error;
  EXPECT_TRUE(ReadReleaseVectors(ReadFile(std::string(LSPENCRYPT_TEST_DATA) + "/release-vectors.txt"), cases, error))
      << error;
  EXPECT_EQ(cases.size(), 11u);
  return cases;
}

LoaderSettings SettingsFor(const ReleaseVector& vector) {
  LoaderSettings settings;
  std::string error;
  EXPECT_TRUE(ReadLoaderSettings(vector.key.c_str(), vector.tables.c_str(), settings, error)) << error;
  return settings;
}

// Never drawn from: a reproducible file's key comes from its source.
class CNoDraws final : public CDrawSource {
 public:
  // The draw is counted before it is refused, so a caller that ignored the failure would still
  // show up in m_taken.
  bool Draw(std::uint16_t&) override {
    ++m_taken;
    return false;
  }
  int m_taken = 0;
};

TEST(ReleaseVectors, EveryKeyCheckValue) {
  for (const ReleaseVector& vector : Cases()) {
    SCOPED_TRACE(vector.name);
    EXPECT_EQ(KeyCheckValue(SettingsFor(vector)), vector.check);
  }
}

class ReleaseVectorsPath : public CGostPathTest {};

TEST_P(ReleaseVectorsPath, ReproducibleFilesByteForByte) {
  ScopedTempDir dir;
  int written = 0;
  for (const ReleaseVector& vector : Cases()) {
    // Entries not marked reproducible serve the key check test alone; six of the eleven go on to
    // be encrypted.
    if (!vector.reproducible) continue;
    SCOPED_TRACE(vector.name);
    const LoaderSettings settings = SettingsFor(vector);
    DerivationKey derivation{};
    ASSERT_TRUE(MakeDerivationKey(settings, derivation));
    WriteFile(dir / "source.lsp", vector.plain);
    CNoDraws draws;
    // One set of expected bytes serves each path in kAllGostPaths, so the choice of path must not
    // show in the output.
    CCoder coder(settings, draws, Cycle(settings.tables));
    coder.DeriveKeysFrom(&derivation);
    CInputFile input = OpenInput(dir / "source.lsp");
    ASSERT_TRUE(input.IsOpen());
    const bool encrypted = EncryptToPath(coder, input, dir / "out.lsp").Ok();
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(draws.m_taken, 0);
    const std::string file = ReadFile(dir / "out.lsp");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files; the sizes tell
    // a cut file from altered bytes.
    EXPECT_TRUE(file == vector.file) << "sizes " << file.size() << " and " << vector.file.size();
    ++written;
  }
  EXPECT_EQ(written, 6);
}

INSTANTIATE_TEST_SUITE_P(Paths, ReleaseVectorsPath, testing::ValuesIn(kAllGostPaths), GostPathTestName);

}  // namespace
