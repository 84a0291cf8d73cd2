// The loader's key and tables come from the environment.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <vector>
#include <sys/stat.h>

namespace {

const std::string kKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdefFEDCBA98765432100011223344556677";
// A key whose check values come from data/release-vectors.txt.
const std::string kVectorKey = "a7c4e1fe1b3855728facc9e603203d5a7794b1ceeb0825425f7c99b6d3f00d2a4764819ebbd8f512";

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
  // Group or others may read these: either is worth a word.
  const struct {
    const char* name;
    mode_t mode;
  } shared[] = {{"shared-key.txt", 0644}, {"group-key.txt", 0640}, {"others-key.txt", 0604}};
  for (const auto& file : shared) {
    WriteFile(m_dir / file.name, kKey + "\n");
    ::chmod((m_dir / file.name).c_str(), file.mode);
  }
  // As Notepad saves it: a UTF-8 byte order mark first.
  WriteFile(m_dir / "notepad-key.txt", "\xEF\xBB\xBF" + kKey + "\r\n");
  ::chmod((m_dir / "notepad-key.txt").c_str(), 0600);
  const std::string sharedNote = "Note: LSPENCRYPT_KEY_FILE names a file that group or others may read; make it "
                                 "readable by its owner only.\n";
  struct Case {
    std::map<std::string, std::string> environment;
    std::string err;
  } const cases[] = {
      {{{"LSPENCRYPT_KEY", kKey + "\r\n"}, {"LSPENCRYPT_SBOX", " Cryptopro-A\r\n"}}, ""},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "key.txt"}, {"LSPENCRYPT_SBOX", "CRYPTOPRO-A"}}, ""},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "shared-key.txt"}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, sharedNote},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "group-key.txt"}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, sharedNote},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "others-key.txt"}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, sharedNote},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "notepad-key.txt"}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, ""},
  };
  for (const Case& c : cases) {
    const auto keyFile = c.environment.find("LSPENCRYPT_KEY_FILE");
    SCOPED_TRACE(keyFile != c.environment.end() ? keyFile->second : "LSPENCRYPT_KEY");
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
  ASSERT_EQ(::mkfifo((m_dir / "key-fifo").c_str(), 0600), 0);
  const std::string noMatch = "Key check value does not match: the settings give ";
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
       "LSPENCRYPT_KEY_FILE: the file it names cannot be read: No such file or directory.\n"},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "key-dir"}},
       "LSPENCRYPT_KEY_FILE: the file it names cannot be read: Is a directory.\n"},
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "short-key.txt"}},
       "LSPENCRYPT_KEY_FILE (the file's content) must be 80 hexadecimal digits (40 bytes), but it has 79 "
       "characters.\n"},
      // A FIFO would block the run; a key in place of the path is never shown.
      {{{"LSPENCRYPT_KEY_FILE", m_dir / "key-fifo"}},
       "LSPENCRYPT_KEY_FILE: the file it names cannot be read: not a regular file.\n"},
      {{{"LSPENCRYPT_KEY_FILE", "/dev/zero"}}, "LSPENCRYPT_KEY_FILE: the file it names cannot be read: not a regular file.\n"},
      {{{"LSPENCRYPT_KEY_FILE", " " + kKey + "\n"}},
       "LSPENCRYPT_KEY_FILE holds what looks like a key, not a file path\n"},
      {{{"LSPENCRYPT_KEY_FILE", kKey.substr(0, 64)}},
       "LSPENCRYPT_KEY_FILE holds what looks like a key, not a file path\n"},
      // The settings must give the key check value a release job names.
      {{{"LSPENCRYPT_KEY_CHECK", "2965CD"}},
       noMatch + "41A742 (LSPENCRYPT_KEY is not set), LSPENCRYPT_KEY_CHECK expects 2965CD\n"},
      {{{"LSPENCRYPT_KEY", kVectorKey}, {"LSPENCRYPT_SBOX", "z"}, {"LSPENCRYPT_KEY_CHECK", " 2965cd "}},
       noMatch + "368474, LSPENCRYPT_KEY_CHECK expects 2965CD\n"},
      {{{"LSPENCRYPT_KEY_CHECK", "41A74"}}, "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits, but it has 5 characters.\n"},
      {{{"LSPENCRYPT_KEY_CHECK", ""}}, "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits, but it has 0 characters.\n"},
      {{{"LSPENCRYPT_KEY_CHECK", "41A7-2"}},
       "LSPENCRYPT_KEY_CHECK must hold hexadecimal digits only, but some of its 6 characters are not.\n"},
      {{{"LSPENCRYPT_SBOX", ""}}, "LSPENCRYPT_SBOX is set but empty; set it to a table set name (test, cryptopro-a, z) "
                                  "or 128 hexadecimal digits, or unset it.\n"},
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

// A key pasted where the key file's path belongs, in whatever form, never reaches the console:
// not in a run, not in a dry run, not with --key-check.
TEST_F(Settings, AKeyFileValueThatIsNoFileIsNeverShown) {
  std::string spaced;
  for (std::size_t i = 0; i < kKey.size(); i += 2) spaced += kKey.substr(i, 2) + " ";
  const std::string unreadable = "LSPENCRYPT_KEY_FILE: the file it names cannot be read: No such file or directory.\n";
  const std::string looksLikeKey = "LSPENCRYPT_KEY_FILE holds what looks like a key, not a file path\n";
  struct Case {
    std::string value;
    std::string err;
  } const cases[] = {
      {"0x" + kKey, unreadable},         {"\"" + kKey + "\"", unreadable}, {"key=" + kKey, unreadable},
      {spaced, unreadable},              {kKey.substr(0, 63), unreadable},  {"'" + kKey.substr(0, 40) + "'", unreadable},
      {kKey.substr(0, 64), looksLikeKey}, {kKey, looksLikeKey},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-O", "a.lsp"}, {"-RN", "src"}, {"--key-check"}}) {
      SCOPED_TRACE(c.value + " / " + arguments.front());
      RunSetup setup;
      setup.environment = {{"LSPENCRYPT_KEY_FILE", c.value}};
      const ToolResult result = RunInDirectory(m_dir.Path(), arguments, setup);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
      // No run of 8 digits of the key, in either case.
      for (std::size_t i = 0; i + 8 <= kKey.size(); ++i) {
        std::string window = kKey.substr(i, 8);
        EXPECT_EQ(result.err.find(window), std::string::npos);
        for (char& digit : window) digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
        EXPECT_EQ(result.err.find(window), std::string::npos);
      }
    }
  }
  EXPECT_FALSE(Exists(m_dir / "a.des"));
}

TEST_F(Settings, AMatchingKeyCheckValueLetsTheRunGoOn) {
  const ToolResult result = RunWith(
      {{"LSPENCRYPT_KEY", kVectorKey}, {"LSPENCRYPT_SBOX", "cryptopro-a"}, {"LSPENCRYPT_KEY_CHECK", " 2965cd\n"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(Exists(m_dir / "a.des"));
}

// The key a key file holds is the one the check value is checked against, in a run and with
// --key-check: not the development key that stands until the file is read. The values come from
// data/release-vectors.txt: the key file's key gives 2965CD with cryptopro-a and 368474 with z,
// the development key 41A742 with test and 98C7C7 with z.
TEST_F(Settings, AKeyCheckValueIsCheckedAgainstTheKeyFromTheKeyFile) {
  WriteFile(m_dir / "key.txt", kVectorKey + "\n");
  ::chmod((m_dir / "key.txt").c_str(), 0600);
  const std::string noMatch = "Key check value does not match: the settings give ";
  struct Case {
    const char* tables;
    const char* check;
    std::string err;  // empty: the check value matches
  } const cases[] = {
      {"cryptopro-a", "2965CD", ""},
      {"cryptopro-a", "41A742", noMatch + "2965CD, LSPENCRYPT_KEY_CHECK expects 41A742\n"},
      // The development key's own value for these tables: only the file's key tells them apart.
      {"z", "98C7C7", noMatch + "368474, LSPENCRYPT_KEY_CHECK expects 98C7C7\n"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-O", "a.lsp"}, {"--key-check"}}) {
      SCOPED_TRACE(std::string(c.tables) + " " + c.check + " / " + arguments.front());
      std::filesystem::remove(m_dir / "a.des");
      RunSetup setup;
      setup.environment = {
          {"LSPENCRYPT_KEY_FILE", m_dir / "key.txt"}, {"LSPENCRYPT_SBOX", c.tables}, {"LSPENCRYPT_KEY_CHECK", c.check}};
      const ToolResult result = RunInDirectory(m_dir.Path(), arguments, setup);
      const bool matches = c.err.empty();
      const bool keyCheck = arguments.front() == "--key-check";
      EXPECT_EQ(result.exitCode, matches ? 0 : 1);
      EXPECT_EQ(result.err, c.err);
      if (!matches) {
        EXPECT_EQ(result.out, "");
      } else if (keyCheck) {
        EXPECT_EQ(result.out, "Key check value: " + std::string(c.check) + "\n");
      }
      EXPECT_EQ(Exists(m_dir / "a.des"), matches && !keyCheck);
      if (matches && !keyCheck) {
        LoaderSettings fileKey;
        std::string error;
        ASSERT_TRUE(ReadLoaderSettings(kVectorKey.c_str(), c.tables, fileKey, error)) << error;
        EXPECT_EQ(Decrypted(fileKey), "(princ \"production\")");
      }
    }
  }
}

// The value to compare keys by, read from the settings as a run reads them; no file is touched.
TEST_F(Settings, KeyCheckPrintsTheSettingsValueAndNothingElse) {
  const std::vector<std::string> before = FilesBelow(m_dir.Path());
  struct Case {
    std::map<std::string, std::string> environment;
    std::string out;
    std::string err;
  } const cases[] = {
      {{}, "Key check value: 41A742\n", kDevelopmentKeyNote},
      {{{"LSPENCRYPT_KEY", kVectorKey}, {"LSPENCRYPT_SBOX", "cryptopro-a"}}, "Key check value: 2965CD\n", ""},
      {{{"LSPENCRYPT_KEY", kVectorKey}, {"LSPENCRYPT_SBOX", "Z"}}, "Key check value: 368474\n", ""},
      {{{"LSPENCRYPT_KEY", kVectorKey},
        {"LSPENCRYPT_SBOX", "16b05af49e38d27c49e38d27c16b05af7c16b05af49e38d2af49e38d27c16b05d27c16b05af49e3805af49e38d2"
                            "7c16b38d27c16b05af49e6b05af49e38d27c1"}},
       "Key check value: AB54AE\n", ""},
      {{{"LSPENCRYPT_KEY", kVectorKey.substr(2)}}, "",
       "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 78 characters.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + c.err);
    RunSetup setup;
    setup.environment = c.environment;
    const ToolResult result = RunInDirectory(m_dir.Path(), {"--key-check"}, setup);
    EXPECT_EQ(result.exitCode, c.out.empty() ? 1 : 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  const ToolResult withPath = RunInDirectory(m_dir.Path(), {"--key-check", "src"}, RunSetup());
  EXPECT_EQ(withPath.exitCode, 1);
  EXPECT_EQ(withPath.err, "--key-check reads the settings only and takes no path.\nTry 'lspencrypt --help' for more information.\n");
  // An option that would do something else is not quietly left undone.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--key-check", "--verify"}, {"-R", "--key-check"}, {"--key-check", "-DJ2"}}) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const ToolResult withOption = RunInDirectory(m_dir.Path(), arguments, RunSetup());
    EXPECT_EQ(withOption.exitCode, 1);
    EXPECT_EQ(withOption.out, "");
    const std::string other = arguments.front() == "--key-check" ? arguments.back() : arguments.front();
    EXPECT_EQ(withOption.err, "--key-check reads the settings only and takes no other option: " + other +
                                  "\nTry 'lspencrypt --help' for more information.\n");
  }
  EXPECT_EQ(FilesBelow(m_dir.Path()), before);
}

}  // namespace
