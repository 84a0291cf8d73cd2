// CCoder on arbitrary content: the format's test says yes exactly for the signature and a header
// the loader reads; every content encrypts and decrypts back to itself.
#include "FuzzCheck.h"
#include "coder/Coder.h"
#include "coder/FileFormat.h"
#include "platform/OutputDirectory.h"
#include "platform/SourceFile.h"
#include "support/Decryptor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Set once in LLVMFuzzerInitialize, which libFuzzer calls before the first input; every input then
// reuses the same two file names below it.
std::string g_directory;

LoaderSettings Settings() {
  LoaderSettings settings;
  std::string error;
  ReadLoaderSettings("f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff0123456789abcdef", "z",
                     settings, error);
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_directory = MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Parsed once per process; encryption and decryption below share this one object, since the
  // round trip holds only under the same key and tables.
  static const LoaderSettings settings = Settings();
  const std::string source = g_directory + "/source.lsp";
  const std::string output = g_directory + "/output.lsp";
  std::FILE* file = std::fopen(source.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  // An empty input skips the write, as its data pointer may be null, but still leaves an empty
  // source file to encrypt.
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  // Closing flushes the buffered bytes, so it has to come before the file is opened again as the
  // source.
  std::fclose(file);

  // The header written out byte by byte, as the loader reads it.
  static const std::uint8_t kHeader[] = {2, 0, 4, 0, 0, 0, 0, 0, 20, 0};
  // The size is tested first, so memcmp never reads past the input.
  const bool signature =
      size >= FileFormat::kSignatureSize && std::memcmp(data, FileFormat::kSignature, FileFormat::kSignatureSize) == 0;
  const bool validHeader = signature && size >= FileFormat::kBodyOffset &&
                         std::memcmp(data + FileFormat::kSignatureSize, kHeader, sizeof kHeader) == 0;
  FUZZ_CHECK(FileFormat::IsEncryptedFile(data, size) == validHeader);
  // A signature followed by a header starting with 3 instead of 2 must give kInvalidHeader, while
  // IsEncryptedFile says no.
  FUZZ_CHECK(FileFormat::KindOf(data, size) == (validHeader ? FileFormat::Kind::kEncrypted
                                                : signature ? FileFormat::Kind::kInvalidHeader
                                                            : FileFormat::Kind::kPlain));

  FileStatus opened;
  Result<CInputFile> opening = OpenSourceFile(source.c_str(), opened, nullptr);
  FUZZ_CHECK(opening.Ok());
  CInputFile& input = *opening;
  static CSystemDrawSource draws;
  CCoder coder(settings, draws);
  COutputDirectory directory(g_directory, false);
  // Content that already carries a valid header is encrypted like any other, so decrypting once
  // must return it with that header.
  FUZZ_CHECK(coder.EncryptFile(input, directory, "output.lsp"));

  std::FILE* encrypted = std::fopen(output.c_str(), "rb");
  FUZZ_CHECK(encrypted != nullptr);
  std::string bytes;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, encrypted)) > 0) bytes.append(buffer, got);
  std::fclose(encrypted);
  std::string plain, reason;
  FUZZ_CHECK(DecryptFileBytes(bytes, settings, plain, reason));
  // Equal sizes are established first, which keeps memcmp inside both buffers.
  FUZZ_CHECK(plain.size() == size && (size == 0 || std::memcmp(plain.data(), data, size) == 0));
  return 0;
}
