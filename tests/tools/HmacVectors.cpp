// Checks the platform's HMAC-SHA-256 against RFC 4231 without GoogleTest, which the Windows
// build lacks: scripts/test-windows runs it under Wine. Prints one line per failing case and
// exits 1 if any failed.
#include "platform/Hmac.h"
#include "support/Rfc4231Cases.h"

#include <cstdio>
#include <iterator>

int main() {
  int failed = 0;
  for (const Rfc4231Case& rfcCase : kRfc4231Cases) {
    CHmacSha256 hmac;
    std::uint8_t tag[kHmacSha256Size];
    if (!hmac.Start(KeyBytes(rfcCase), rfcCase.key.size()) || !hmac.Add(rfcCase.data.data(), rfcCase.data.size()) ||
        !hmac.Finish(tag)) {
      std::printf("RFC 4231 case %d: the library refused\n", rfcCase.number);
      ++failed;
      continue;
    }
    const std::string got = CaseTagHex(rfcCase, tag);
    if (got != rfcCase.tag) {
      std::printf("RFC 4231 case %d: expected %s, got %s\n", rfcCase.number, rfcCase.tag, got.c_str());
      ++failed;
    }
  }
  if (failed != 0) return 1;
  std::printf("RFC 4231 HMAC-SHA-256: %d cases passed\n", static_cast<int>(std::size(kRfc4231Cases)));
  return 0;
}
