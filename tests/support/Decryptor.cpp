#include "support/Decryptor.h"

#include "coder/FileFormat.h"
#include "crypto/EncryptRu.h"

#include <cstring>

namespace {

const char kHeader[] = "\x02\x00\x04\x00\x00\x00\x00\x00\x14\x00";

}  // namespace

std::string StoredPerFileKey(const std::string& encrypted) { return encrypted.substr(41, 20); }

bool DecryptFileBytes(const std::string& encrypted, const LoaderSettings& settings, std::string& plain,
                      std::string& reason) {
  if (encrypted.size() < 61) {
    reason = "shorter than 61 bytes";
    return false;
  }
  if (encrypted.compare(0, 31, std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31)) != 0) {
    reason = "signature differs";
    return false;
  }
  if (encrypted.compare(31, 10, std::string(kHeader, 10)) != 0) {
    reason = "header bytes 31..40 differ";
    return false;
  }
  std::uint8_t keyBlock[40];
  std::memcpy(keyBlock, settings.builtinKey.data(), 20);
  std::memcpy(keyBlock + 20, encrypted.data() + 41, 20);
  CEncryptRu cipher(settings.tables);
  cipher.SetKey(keyBlock);
  plain = encrypted.substr(61);
  for (std::size_t offset = 0; offset < plain.size(); offset += 8) {
    std::uint8_t block[8] = {};
    const std::size_t length = std::min<std::size_t>(8, plain.size() - offset);
    std::memcpy(block, plain.data() + offset, length);
    cipher.EncryptBlock(block, offset == 0);
    std::memcpy(&plain[offset], block, length);
  }
  return true;
}
