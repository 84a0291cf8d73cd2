/*
 * Checks how ReadLoaderSettings turns the texts of two settings, a key and a table set, into
 * LoaderSettings. A null pointer means the setting is unset and selects a default, whereas an
 * empty or blank text is an error. Accepted values are compared by key bytes and whole tables,
 * with FindNamedTables supplying the expected sets. Refused values are compared by their full
 * message, which keeps the wording fixed and free of the value itself.
 */
#include "coder/LoaderSettings.h"

#include <gtest/gtest.h>

namespace {

// Forty bytes as 80 digits. Byte 9 is 0x99 and byte 39 is 0x0d, and the tests use these to see
// that digits land at the right index.
const std::string kKey = "00112233445566778899aabbccddeeff0123456789abcdef0011223344556677deadbeefcafef00d";

TEST(LoaderSettings, DefaultsAreTheDevelopmentKeyAndTheTestTables) {
  const Result<LoaderSettings> read = ReadLoaderSettings(nullptr, nullptr);
  ASSERT_TRUE(read.Ok()) << read.Why().text;
  const LoaderSettings& settings = *read;
  EXPECT_TRUE(settings.developmentKey);
  // The development key is simply the bytes 0 to 39 in order.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(settings.builtinKey[i], i);
  SubstitutionTables test;
  ASSERT_TRUE(FindNamedTables("test", test));
  EXPECT_EQ(settings.tables, test);
}

// A value saved by a Windows editor or pasted with blanks is read as the value itself.
TEST(LoaderSettings, BlanksAroundValuesAndTheCaseOfTableNamesDoNotMatter) {
  SubstitutionTables z;
  ASSERT_TRUE(FindNamedTables("z", z));
  SubstitutionTables cryptoPro;
  ASSERT_TRUE(FindNamedTables("cryptopro-a", cryptoPro));
  struct Case {
    std::string key;
    std::string tables;
    // A reference, so the table sets declared above have to outlive the cases.
    const SubstitutionTables& expected;
  } const cases[] = {
      {kKey + "\r\n", "Z\r\n", z},
      {" \t" + kKey + " ", "\tCryptoPro-A ", cryptoPro},
      {"\n" + kKey, " z", z},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tables);
    const Result<LoaderSettings> read = ReadLoaderSettings(c.key.c_str(), c.tables.c_str());
    ASSERT_TRUE(read.Ok()) << read.Why().text;
    const LoaderSettings& settings = *read;
    EXPECT_FALSE(settings.developmentKey);
    // Byte 9 comes from digits 18 and 19; a leading blank counted as a digit would shift it.
    EXPECT_EQ(settings.builtinKey[9], 0x99);
    EXPECT_EQ(settings.tables, c.expected);
  }
}

TEST(LoaderSettings, ReadsTheKeyInEitherCase) {
  std::string upper = kKey;
  // The cast matters because std::toupper is undefined for negative values other than EOF, which a
  // plain char may hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& key : {kKey, upper}) {
    const Result<LoaderSettings> read = ReadLoaderSettings(key.c_str(), nullptr);
    ASSERT_TRUE(read.Ok()) << read.Why().text;
    const LoaderSettings& settings = *read;
    EXPECT_FALSE(settings.developmentKey);
    EXPECT_EQ(settings.builtinKey[0], 0x00);
    EXPECT_EQ(settings.builtinKey[9], 0x99);
    EXPECT_EQ(settings.builtinKey[39], 0x0d);
  }
}

TEST(LoaderSettings, ReadsTableNamesAndHexTablesInIndexOrder) {
  for (const char* name : {"test", "cryptopro-a", "z"}) {
    SubstitutionTables expected;
    ASSERT_TRUE(FindNamedTables(name, expected));
    // With the key unset, the table name is read on its own: neither setting requires the other.
    const Result<LoaderSettings> read = ReadLoaderSettings(nullptr, name);
    ASSERT_TRUE(read.Ok()) << name;
    const LoaderSettings& settings = *read;
    EXPECT_EQ(settings.tables, expected) << name;
  }
  // Table j is the identity rotated by j: digit i of table j is (i + j) mod 16.
  std::string hex;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) hex += "0123456789abcdef"[(i + j) % 16];
  const Result<LoaderSettings> read = ReadLoaderSettings(nullptr, hex.c_str());
  ASSERT_TRUE(read.Ok()) << read.Why().text;
  const LoaderSettings& settings = *read;
  // These three entries fix the order of tables and digits. Entry 15 of table 7 is (15 + 7) mod 16
  // = 6, and if the tables were read in reverse, the first entry would be 7 instead of 0.
  EXPECT_EQ(settings.tables[0][0], 0);
  EXPECT_EQ(settings.tables[1][0], 1);
  EXPECT_EQ(settings.tables[7][15], 6);
}

TEST(LoaderSettings, MalformedValuesNameTheSettingAndShowNothingOfTheValue) {
  std::string notPermutation(128, '0');
  for (int i = 0; i < 128; ++i) notPermutation[i] = "0123456789abcdef"[i % 16];
  // All eight tables start as the identity. Overwriting digit 5 of table 3 with digit 6 leaves
  // that table with two sixes and no five, while tables 0 to 2 stay valid, so the message has to
  // name table 3.
  notPermutation[3 * 16 + 5] = notPermutation[3 * 16 + 6];
  // In the cases with a bad key the tables are empty, which would be refused too, yet the key's
  // message is expected: the key is checked first. Length is also checked before digits, so a
  // value of the wrong length is described by its character count.
  struct Case {
    const char* key;  // null: unset
    std::string tables;
    std::string expected;
  } const cases[] = {
      {"", "", "LSPENCRYPT_KEY is set but empty; set it to the loader's key (80 hexadecimal digits) or unset it."},
      {" \r\n", "", "LSPENCRYPT_KEY is set but empty; set it to the loader's key (80 hexadecimal digits) or unset it."},
      {"00112233445566778899aabbccddeeff0123456789abcdef0011223344556677deadbeefcafe", "",
       "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 76 characters."},
      {"00112233445566778899aabbccddeeff0123456789abcdef0011223344556677deadbeefcafef00d00", "",
       "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 82 characters."},
      {"00112233445566778899aabbccddeeff0123456789abcdefg011223344556677deadbeefcafef00d", "",
       "LSPENCRYPT_KEY must hold hexadecimal digits only, but some of its 80 characters are not."},
      {nullptr, "gost",
       "LSPENCRYPT_SBOX must be a table set name (test, cryptopro-a, z) or 128 hexadecimal digits, but it has 4 "
       "characters."},
      {nullptr, "te\nst", "LSPENCRYPT_SBOX must be a table set name (test, cryptopro-a, z) or 128 hexadecimal "
                          "digits, but it has 5 characters."},
      // A key pasted into the wrong variable must not be half shown.
      {nullptr, kKey, "LSPENCRYPT_SBOX must be a table set name (test, cryptopro-a, z) or 128 hexadecimal digits, "
                      "but it has 80 characters."},
      {nullptr, std::string(127, '0') + "x",
       "LSPENCRYPT_SBOX must hold hexadecimal digits only, but some of its 128 characters are not."},
      {nullptr, notPermutation, "LSPENCRYPT_SBOX: table 3 is not a permutation of 0..15."},
      // Set but never filled in: not the default tables.
      {nullptr, "", "LSPENCRYPT_SBOX is set but empty; set it to a table set name (test, cryptopro-a, z) or 128 "
                    "hexadecimal digits, or unset it."},
      {nullptr, " \r\n", "LSPENCRYPT_SBOX is set but empty; set it to a table set name (test, cryptopro-a, z) or 128 "
                         "hexadecimal digits, or unset it."},
  };
  for (const Case& c : cases) {
    // Used for the trace alone, since a std::string cannot be built from null. The call below
    // passes the original pointer, so that null still means unset.
    const std::string key = c.key != nullptr ? c.key : "";
    SCOPED_TRACE(key + " / " + c.tables);
    const Result<LoaderSettings> read = ReadLoaderSettings(c.key, c.tables.c_str());
    EXPECT_FALSE(read.Ok());
    // Comparing the whole text also proves that nothing of the refused value is quoted in it.
    EXPECT_EQ(read.Why().text.utf8_string(), c.expected);
  }
}

}  // namespace
