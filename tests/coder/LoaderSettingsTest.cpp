#include "coder/LoaderSettings.h"

#include <gtest/gtest.h>

namespace {

const std::string kKey = "00112233445566778899aabbccddeeff0123456789abcdef0011223344556677deadbeefcafef00d";

TEST(LoaderSettings, DefaultsAreTheDevelopmentKeyAndTheTestTables) {
  for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
    LoaderSettings settings;
    std::string error;
    ASSERT_TRUE(ReadLoaderSettings(empty, empty, settings, error));
    EXPECT_TRUE(settings.developmentKey);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(settings.builtinKey[i], i);
    SubstitutionTables test;
    ASSERT_TRUE(FindNamedTables("test", test));
    EXPECT_EQ(settings.tables, test);
  }
}

TEST(LoaderSettings, ReadsTheKeyInEitherCase) {
  std::string upper = kKey;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& key : {kKey, upper}) {
    LoaderSettings settings;
    std::string error;
    ASSERT_TRUE(ReadLoaderSettings(key.c_str(), nullptr, settings, error)) << error;
    EXPECT_FALSE(settings.developmentKey);
    EXPECT_EQ(settings.builtinKey[0], 0x00);
    EXPECT_EQ(settings.builtinKey[9], 0x99);
    EXPECT_EQ(settings.builtinKey[39], 0x0d);
  }
}

TEST(LoaderSettings, ReadsTableNamesAndHexTablesInIndexOrder) {
  for (const char* name : {"test", "cryptopro-a", "z"}) {
    LoaderSettings settings;
    std::string error;
    SubstitutionTables expected;
    ASSERT_TRUE(FindNamedTables(name, expected));
    ASSERT_TRUE(ReadLoaderSettings(nullptr, name, settings, error)) << name;
    EXPECT_EQ(settings.tables, expected) << name;
  }
  // Table j is the identity rotated by j: digit i of table j is (i + j) mod 16.
  std::string hex;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) hex += "0123456789abcdef"[(i + j) % 16];
  LoaderSettings settings;
  std::string error;
  ASSERT_TRUE(ReadLoaderSettings(nullptr, hex.c_str(), settings, error)) << error;
  EXPECT_EQ(settings.tables[0][0], 0);
  EXPECT_EQ(settings.tables[1][0], 1);
  EXPECT_EQ(settings.tables[7][15], 6);
}

TEST(LoaderSettings, MalformedValuesNameTheSettingAndHideTheKey) {
  std::string notPermutation(128, '0');
  for (int i = 0; i < 128; ++i) notPermutation[i] = "0123456789abcdef"[i % 16];
  notPermutation[3 * 16 + 5] = notPermutation[3 * 16 + 6];
  struct Case {
    std::string key;
    std::string tables;
    std::string expected;  // part of the message
  } const cases[] = {
      {kKey.substr(0, 78), "", "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 78 characters."},
      {kKey + "00", "", "LSPENCRYPT_KEY must be 80"},
      {kKey.substr(0, 40) + "g" + kKey.substr(41), "", "LSPENCRYPT_KEY must hold hexadecimal digits only; character 41"},
      {kKey.substr(0, 79) + " ", "", "character 80 is not one"},
      {"", "gost", "LSPENCRYPT_SBOX: \"gost\" is neither a known table set"},
      {"", "TEST", "LSPENCRYPT_SBOX"},
      {"", std::string(127, '0') + "x", "LSPENCRYPT_SBOX: character 128 is not a hexadecimal digit."},
      {"", notPermutation, "LSPENCRYPT_SBOX: table 3 is not a permutation of 0..15."},
      {kKey, "nonsense", "LSPENCRYPT_SBOX"},
      // Shown on one line, in printable characters, and not at any length.
      {"", "te\nst", "LSPENCRYPT_SBOX: \"te?st\" is neither"},
      {"", std::string(100, 'q'), "\"" + std::string(32, 'q') + "...\" is neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.tables);
    LoaderSettings settings;
    settings.developmentKey = false;
    std::string error;
    EXPECT_FALSE(ReadLoaderSettings(c.key.c_str(), c.tables.c_str(), settings, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_FALSE(settings.developmentKey) << "settings changed by a failed read";
    // No run of the key's digits appears in the message.
    for (std::size_t i = 0; i + 6 <= c.key.size(); ++i)
      EXPECT_EQ(error.find(c.key.substr(i, 6)), std::string::npos) << error;
  }
}

}  // namespace
