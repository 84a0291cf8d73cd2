#pragma once
// The HMAC-SHA-256 test cases 1 to 7 of RFC 4231, as the RFC gives them. Shared by the unit
// test and hmac_vectors, the check that the Windows build runs under Wine.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct Rfc4231Case {
  int number;
  std::string key;
  std::string data;
  // In hex. Case 5 gives only the first 16 bytes of the tag.
  const char* tag;
};

inline const Rfc4231Case kRfc4231Cases[] = {
    {1, std::string(20, '\x0b'), "Hi There",
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {2, "Jefe", "what do ya want for nothing?",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {3, std::string(20, '\xaa'), std::string(50, '\xdd'),
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
    {4,
     "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
     "\x19",
     std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
    {5, std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
    {6, std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {7, std::string(131, '\xaa'),
     "This is a test using a larger than block-size key and a larger than block-size data. The key "
     "needs to be hashed before being used by the HMAC algorithm.",
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
};

// The leading bytes of `tag` in hex, as many as the case gives.
inline std::string CaseTagHex(const Rfc4231Case& rfcCase, const std::uint8_t* tag) {
  std::string hex;
  for (std::size_t i = 0; i < std::char_traits<char>::length(rfcCase.tag) / 2; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", tag[i]);
    hex += pair;
  }
  return hex;
}

inline const std::uint8_t* KeyBytes(const Rfc4231Case& rfcCase) {
  return reinterpret_cast<const std::uint8_t*>(rfcCase.key.data());
}
