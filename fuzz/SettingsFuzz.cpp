// The two loader settings from arbitrary text: no crash, one-line errors that name the
// setting, and never a run of the key's digits in a message.
#include "FuzzCheck.h"
#include "coder/LoaderSettings.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool AllHex(const std::string& text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string key = input.substr(0, split);
  const std::string tables = split == std::string::npos ? std::string() : input.substr(split + 1);
  const std::string tablesValue = tables.substr(0, tables.find('\0'));

  LoaderSettings settings;
  std::string error;
  if (ReadLoaderSettings(key.c_str(), tables.c_str(), settings, error)) {
    FUZZ_CHECK(error.empty());
    // A key that is set is never replaced by the development key.
    FUZZ_CHECK(!settings.developmentKey);
    int badTable = 0;
    FUZZ_CHECK(AreValidTables(settings.tables, badTable));
    return 0;
  }
  FUZZ_CHECK(!error.empty());
  FUZZ_CHECK(error.find('\n') == std::string::npos);
  FUZZ_CHECK(error.rfind("LSPENCRYPT_KEY", 0) == 0 || error.rfind("LSPENCRYPT_SBOX", 0) == 0);
  for (std::size_t i = 0; i + 8 <= key.size(); ++i) {
    const std::string window = key.substr(i, 8);
    if (AllHex(window) && tablesValue.find(window) == std::string::npos)
      FUZZ_CHECK(error.find(window) == std::string::npos);
  }
  return 0;
}
