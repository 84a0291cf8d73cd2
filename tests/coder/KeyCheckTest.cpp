// The key check value and LSPENCRYPT_KEY_CHECK's values.
#include "coder/KeyCheck.h"

#include <gtest/gtest.h>

namespace {

// Pins the order of the checks: surrounding blanks are trimmed, then the length is tested, then
// the digits. So "41 A742" is refused for its 7 characters, as the inner blank counts, while
// "0x41A7" has the right length and is refused for its x.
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
    const Result<std::string> value = ParseKeyCheck(c.text);
    EXPECT_EQ(value.Ok(), c.value != nullptr);
    // The fallback "none" stands for a refused value, so one comparison serves both kinds of case.
    EXPECT_EQ(value.ValueOr("none"), c.value != nullptr ? c.value : "none");
    EXPECT_EQ(value.Why().text.utf8_string(), c.error);
  }
}

TEST(KeyCheck, TheSettingMustGiveTheExpectedValue) {
  const LoaderSettings development = DevelopmentSettings();
  // A null expectation means there is nothing to compare, so the check passes.
  EXPECT_TRUE(CheckKeyAgainst(nullptr, development).Ok());
  EXPECT_TRUE(CheckKeyAgainst(" 41a742 ", development).Ok());
  // Runs a check that has to fail and returns its message.
  const auto error = [](const char* expected, const LoaderSettings& settings) {
    const Status checked = CheckKeyAgainst(expected, settings);
    EXPECT_FALSE(checked.Ok());
    return checked.Why().text.utf8_string();
  };
  EXPECT_EQ(error("2965cd", development),
            // The development key: the key was never set, which says why.
            "Key check value does not match: the settings give 41A742 (LSPENCRYPT_KEY is not set), "
                   "LSPENCRYPT_KEY_CHECK expects 2965CD");
  LoaderSettings other = development;
  other.developmentKey = false;
  // The development key's first byte is 0, so this makes a different key with a different check
  // value.
  other.builtinKey[0] = 0xFF;
  const std::string otherKey = error("41a742", other);
  // Only the start of the message is compared, since the new key's check value is not written down
  // here; the next check makes sure the hint about an unset key is gone.
  EXPECT_EQ(otherKey.rfind("Key check value does not match: the settings give ", 0), 0u);
  EXPECT_EQ(otherKey.find("is not set"), std::string::npos) << otherKey;
  // A malformed expectation is reported as such, not as a mismatch.
  EXPECT_EQ(error("41A7", development), "LSPENCRYPT_KEY_CHECK must be 6 hexadecimal digits, but it has 4 characters.");
}

}  // namespace
