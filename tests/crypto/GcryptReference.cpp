/*
 * Produces known answers for the block cipher by running fixed inputs through libgcrypt.
 * MakeVectorFile walks the table sets, builds six key and plaintext pairs for each, swaps the
 * halves on the way in and out of GcryptEncryptBlock, and writes one line of hexadecimal fields
 * per pair. The inputs depend on nothing but the loop counters, so the text can be compared byte
 * for byte with a stored copy.
 */
#include "crypto/GcryptReference.h"

#include <gcrypt.h>

#include <cstdio>
#include <cstring>

namespace {

struct TableSet {
  const char* name;  // as LSPENCRYPT_SBOX takes it
  // Null when the name is the tables' own digits; MakeVectorFile then uses the cryptopro-a
  // identifier.
  const char* oid;
};

const TableSet kTableSets[] = {
    {"test", "1.2.643.2.2.30.0"},
    {"cryptopro-a", "1.2.643.2.2.31.1"},
    {"z", "1.2.643.7.1.2.5.1.1"},
    // The cryptopro-a tables spelled as 128 hexadecimal digits, table 0 first.
    {"96328b17a4efc0d537e98af0526cb4d1e462b3d8cf5a0719e7acd13902b4f856b5198df0e423c7a63adc120b75948fe61d297a608c45f3bebaf50ce8623917d4", nullptr},
};

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// The buffers must not overlap: the first copy would overwrite the half that the second still has
// to read.
void Swap(const std::uint8_t in[8], std::uint8_t out[8]) {
  std::memcpy(out, in + 4, 4);
  std::memcpy(out + 4, in, 4);
}

}  // namespace

bool GcryptEncryptBlock(const char* tablesOid, const std::uint8_t key[32], const std::uint8_t in[8],
                        std::uint8_t out[8]) {
  // libgcrypt wants its version check before other calls. The static runs this setup once, and a
  // failure is remembered for later calls.
  static const bool ready = gcry_check_version(nullptr) != nullptr &&
                            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0) == 0;
  gcry_cipher_hd_t handle = nullptr;
  if (!ready || gcry_cipher_open(&handle, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0) != 0) return false;
  const bool ok = gcry_cipher_setkey(handle, key, 32) == 0 &&
                  gcry_cipher_ctl(handle, GCRYCTL_SET_SBOX, const_cast<char*>(tablesOid), 0) == 0 &&
                  gcry_cipher_encrypt(handle, out, 8, in, 8) == 0;
  // Reached whether or not a step above failed, so an opened handle is released either way.
  gcry_cipher_close(handle);
  return ok;
}

std::string MakeVectorFile() {
  std::string file =
      "# GOST 28147-89 basic cycle: known answers from libgcrypt (GCRY_CIPHER_GOST28147, ECB mode).\n"
      "# Word order: libgcrypt feeds the word at bytes 0..3 to the round function first, this tool\n"
      "# the word at bytes 4..7, so cycle(block) = swap(libgcrypt_ecb(swap(block))), where swap\n"
      "# exchanges the two 4-byte halves. Key bytes go in unchanged.\n"
      "# Tables: test = 1.2.643.2.2.30.0, cryptopro-a = 1.2.643.2.2.31.1, z = 1.2.643.7.1.2.5.1.1;\n"
      "# a 128-digit entry is cryptopro-a written out as hexadecimal digits.\n"
      "# tables key plaintext ciphertext\n";
  for (const TableSet& set : kTableSets) {
    const char* oid = set.oid != nullptr ? set.oid : "1.2.643.2.2.31.1";
    for (int n = 0; n < 6; ++n) {
      std::uint8_t key[32];
      std::uint8_t plain[8];
      // Pair 0 is all zeros. For n = 1 the key starts 60, 89 (3c 59) and the plaintext 92, 105 (5c
      // 69); larger values wrap to a byte.
      for (int i = 0; i < 32; ++i) key[i] = n == 0 ? 0 : static_cast<std::uint8_t>(n * 53 + i * 29 + 7);
      for (int i = 0; i < 8; ++i) plain[i] = n == 0 ? 0 : static_cast<std::uint8_t>(n * 91 + i * 13 + 1);
      std::uint8_t swapped[8];
      std::uint8_t encrypted[8];
      std::uint8_t cipher[8];
      Swap(plain, swapped);
      if (!GcryptEncryptBlock(oid, key, swapped, encrypted)) return "libgcrypt failed";
      Swap(encrypted, cipher);
      file += std::string(set.name) + " " + Hex(key, 32) + " " + Hex(plain, 8) + " " + Hex(cipher, 8) + "\n";
    }
  }
  return file;
}
