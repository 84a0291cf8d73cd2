// The loader's key and tables come from the environment.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

const std::string kKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdefFEDCBA98765432100011223344556677";

class Settings : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(m_dir / "a.lsp", "(princ \"production\")");
    std::filesystem::create_directory(m_dir / "src");
    WriteFile(m_dir / "src/b.lsp", "(princ)");
    AgeTree(m_dir / "src");
  }

  ToolResult RunWith(const std::map<std::string, std::string>& environment, const std::string& source = "a.lsp") {
    RunSetup setup;
    setup.environment = environment;
    return RunInDirectory(m_dir.Path(), {"-O", source}, setup);
  }

  std::string Decrypted(const LoaderSettings& settings) {
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(m_dir / "a.des"), settings, plain, reason)) << reason;
    return plain;
  }

  LoaderSettings WithKey(const char* tables = nullptr) {
    LoaderSettings settings;
    std::string error;
    EXPECT_TRUE(ReadLoaderSettings(kKey.c_str(), tables, settings, error)) << error;
    return settings;
  }

  ScopedTempDir m_dir;
};

TEST_F(Settings, WithoutAKeyTheDevelopmentKeyIsUsedAndSaidSo) {
  const ToolResult result = RunWith({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, kDevelopmentKeyNote);
  EXPECT_EQ(Decrypted(DevelopmentSettings()), "(princ \"production\")");
}

TEST_F(Settings, AGivenKeyAndTableSetAreWhatTheFileIsEncryptedWith) {
  const ToolResult result = RunWith({{"LSPENCRYPT_KEY", kKey}, {"LSPENCRYPT_SBOX", "cryptopro-a"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Decrypted(WithKey("cryptopro-a")), "(princ \"production\")");
  // The development key or other tables do not read it.
  EXPECT_NE(Decrypted(DevelopmentSettings()), "(princ \"production\")");
  EXPECT_NE(Decrypted(WithKey("test")), "(princ \"production\")");
}

// A value saved by a Windows editor, or a key kept in a file.
TEST_F(Settings, BlanksAroundValuesAndKeyFilesAreAccepted) {
  WriteFile(m_dir / "key.txt", "\r\n  " + kKey + "\r\n");
  ::chmod((m_dir / "key.txt").c_str(), 0600);
  WriteFile(m_dir / "shared-key.txt", kKey + "\n");
  ::chmod((m_dir / "shared-key.txt").c_str(), 0644);
  const std::string sharedNote = "Note: LSPENCRYPT_KEY_FILE names a file that group or others may read; make it "
                                 "readable by its owner only.\n";
  struct Case {
    std::map<std::string, std::string> environment;
    std::string err;
  } const cases[] = {
      {{{"LSPENCRYPT_KEY", kKey + "\r\n"}, {"LSPENCRYPT_SBOX", " Cryptopro-A\r\n"}}, ""},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "key.txt"}, {"LSPENCRYPT_SBOX", "CRYPTOPRO-A"}}, ""},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "shared-key.txt"}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, sharedNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::filesystem::remove(m_dir / "a.des");
    const ToolResult result = RunWith(c.environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Decrypted(WithKey("cryptopro-a")), "(princ \"production\")");
  }
}

// One line on standard error that names the setting and the fault and shows nothing of the
// value; nothing is created, not even a directory run's destination.
TEST_F(Settings, AMalformedSettingStopsTheRunBeforeAnythingIsCreated) {
  WriteFile(m_dir / "short-key.txt", kKey.substr(0, 79) + "\n");
  std::filesystem::create_directory(m_dir / "key-dir");
  const std::string hexOnly = "LSPENCRYPT_KEY must hold hexadecimal digits only, but some of its 80 characters are not.\n";
  struct Case {
    std::map<std::string, std::string> environment;
    std::string err;
  } const cases[] = {
      {{{"LSPENCRYPT_KEY", ""}},
       "LSPENCRYPT_KEY is set but empty; set it to the loader's key (80 hexadecimal digits) or unset it.\n"},
      {{{"LSPENCRYPT_KEY", kKey.substr(0, 79)}},
       "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 79 characters.\n"},
      {{{"LSPENCRYPT_KEY", kKey.substr(0, 79) + "z"}}, hexOnly},
      {{{"LSPENCRYPT_KEY", kKey}, {"LSPENCRYPT_SBOX", "magma"}},
       "LSPENCRYPT_SBOX must be a table set name (test, cryptopro-a, z) or 128 hexadecimal digits, but it has 5 "
       "characters.\n"},
      {{{"LSPENCRYPT_SBOX", std::string(128, '0')}}, "LSPENCRYPT_SBOX: table 0 is not a permutation of 0..15.\n"},
      {{{"LSPENCRYPT_KEY", kKey}, {"LSPENCRYPT_KEY_FILE", m_dir / "short-key.txt"}},
       "LSPENCRYPT_KEY and LSPENCRYPT_KEY_FILE are both set; set only one of them.\n"},
      {{{"LSPENCRYPT_KEY_FILE", ""}},
       "LSPENCRYPT_KEY_FILE is set but empty; set it to the path of the key file or unset it.\n"},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "no-key.txt"}},
       "LSPENCRYPT_KEY_FILE: cannot read " + (m_dir / "no-key.txt") + ": No such file or directory.\n"},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "key-dir"}},
       "LSPENCRYPT_KEY_FILE: cannot read " + (m_dir / "key-dir") + ": Is a directory.\n"},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "short-key.txt"}},
       "LSPENCRYPT_KEY_FILE (the file's content) must be 80 hexadecimal digits (40 bytes), but it has 79 "
       "characters.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    for (const char* source : {"a.lsp", "src"}) {
      std::filesystem::remove(m_dir / "a.des");
      const ToolResult result = RunWith(c.environment, source);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
      EXPECT_FALSE(Exists(m_dir / "a.des"));
      EXPECT_FALSE(Exists(m_dir / "src_encrypted"));
    }
  }
}

}  // namespace
