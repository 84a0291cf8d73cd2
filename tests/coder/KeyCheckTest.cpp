// The key check value and LSPENCRYPT_KEY_CHECK's values.
#include "coder/KeyCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCheck, ValuesAreSixHexDigitsOfEitherCase) {
  const std::string length = "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits, but it has ";
  const std::string hexOnly = "LSPENCRYPT_KEY_CHECK must hold hexadecimal digits only, but some of its 6 characters are not.";
  struct Case {
    const char* text;
    const char* value;  // null: refused with `error`
    std::string error;
  } const cases[] = {
      {"41A742", "41A742", ""},
      {"41a742", "41A742", ""},
      {" \t41a742\r\n", "41A742", ""},
      {"", nullptr, length + "0 characters."},
      {"41A74", nullptr, length + "5 characters."},
      {"41A7420", nullptr, length + "7 characters."},
      {"41A74G", nullptr, hexOnly},
      {"41 A742", nullptr, length + "7 characters."},
      {"0x41A7", nullptr, hexOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string value = "unchanged";
    std::string error;
    EXPECT_EQ(ParseKeyCheck(c.text, value, error), c.value != nullptr);
    EXPECT_EQ(value, c.value != nullptr ? c.value : "unchanged");
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyCheck, TheSettingMustGiveTheExpectedValue) {
  const LoaderSettings development = DevelopmentSettings();
  std::string error;
  EXPECT_TRUE(CheckKeyAgainst(nullptr, development, error));
  EXPECT_TRUE(CheckKeyAgainst(" 41a742 ", development, error));
  EXPECT_FALSE(CheckKeyAgainst("2965cd", development, error));
  // The development key: the key was never set, which says why.
  EXPECT_EQ(error, "Key check value does not match: the settings give 41A742 (LSPENCRYPT_KEY is not set), "
                   "LSPENCRYPT_KEY_CHECK expects 2965CD");
  LoaderSettings other = development;
  other.developmentKey = false;
  other.builtinKey[0] = 0xFF;
  EXPECT_FALSE(CheckKeyAgainst("41a742", other, error));
  EXPECT_EQ(error.rfind("Key check value does not match: the settings give ", 0), 0u);
  EXPECT_EQ(error.find("is not set"), std::string::npos) << error;
  EXPECT_FALSE(CheckKeyAgainst("41A7", development, error));
  EXPECT_EQ(error, "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits, but it has 4 characters.");
}

}  // namespace
