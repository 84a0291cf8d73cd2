// The key check value and LSPENCRYPT_KEY_CHECK's values.
#include "coder/KeyCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCheck, ValuesAreSixHexDigitsOfEitherCase) {
  struct Case {
    const char* text;
    const char* value;  // null: refused
  } const cases[] = {
      {"41A742", "41A742"}, {"41a742", "41A742"}, {" \t41a742\r\n", "41A742"}, {"", nullptr},
      {"41A74", nullptr},   {"41A7420", nullptr}, {"41A74G", nullptr},         {"41 A742", nullptr},
      {"0x41A7", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string value = "unchanged";
    EXPECT_EQ(ParseKeyCheck(c.text, value), c.value != nullptr);
    EXPECT_EQ(value, c.value != nullptr ? c.value : "unchanged");
  }
}

TEST(KeyCheck, TheSettingMustGiveTheExpectedValue) {
  const LoaderSettings development = DevelopmentSettings();
  std::string error;
  EXPECT_TRUE(CheckKeyAgainst(nullptr, development, error));
  EXPECT_TRUE(CheckKeyAgainst(" 41a742 ", development, error));
  EXPECT_FALSE(CheckKeyAgainst("2965cd", development, error));
  EXPECT_EQ(error, "Key check value does not match: the settings give 41A742, LSPENCRYPT_KEY_CHECK expects 2965CD");
  EXPECT_FALSE(CheckKeyAgainst("41A7", development, error));
  EXPECT_EQ(error, "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits");
}

}  // namespace
