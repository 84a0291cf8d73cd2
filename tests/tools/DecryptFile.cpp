// Decrypts one encrypted file with the loader settings from the environment, as the loader
// would: decrypt_file ENCRYPTED PLAIN. For tests of the packaged binary.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decrypt_file ENCRYPTED PLAIN\n");
    return 2;
  }
  const Result<LoaderSettings> read = ReadLoaderSettings(std::getenv(kKeySetting), std::getenv(kTablesSetting));
  if (!read) {
    std::fprintf(stderr, "%s\n", read.Why().text.utf8_string().c_str());
    return 1;
  }
  const LoaderSettings& settings = *read;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string encrypted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string plain;
  std::string reason;
  if (!DecryptFileBytes(encrypted, settings, plain, reason)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(plain.data(), static_cast<std::streamsize>(plain.size()));
  return out ? 0 : 1;
}
