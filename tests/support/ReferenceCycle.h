#pragma once

#include "coder/LoaderSettings.h"

#include <cstdint>

struct gcry_cipher_handle;

// The basic cycle the test decryptor runs, none of it taken from the tool's cipher code. Named
// table sets go through libgcrypt's GOST 28147-89; any other tables through TableCycleEncrypt.
class CReferenceCycle {
 public:
  // `key` is the first 32 bytes of the effective key block.
  CReferenceCycle(const SubstitutionTables& tables, const std::uint8_t key[32]);
  CReferenceCycle(const CReferenceCycle&) = delete;
  CReferenceCycle& operator=(const CReferenceCycle&) = delete;
  ~CReferenceCycle();

  // False when libgcrypt refused the key or the tables.
  bool Ready() const { return m_ready; }
  // Encrypts the block whose words are X0 (bytes 0..3) and X1 (bytes 4..7).
  void Encrypt(std::uint32_t& x0, std::uint32_t& x1) const;

 private:
  SubstitutionTables m_tables;
  std::uint32_t m_key[8] = {};
  gcry_cipher_handle* m_library = nullptr;
  bool m_ready = false;
};
