#include "support/ReferenceCycle.h"

#include "crypto/SubstitutionTables.h"
#include "support/LittleEndian.h"
#include "support/TableCycle.h"

#include <gcrypt.h>

namespace {

// libgcrypt names its table sets by object identifier; the settings hold the tables
// themselves, so the identifier is found by comparing with each named set.
const char* LibraryTablesOid(const SubstitutionTables& tables) {
  static const struct {
    const char* name;
    const char* oid;
  } kSets[] = {{"test", "1.2.643.2.2.30.0"}, {"cryptopro-a", "1.2.643.2.2.31.1"}, {"z", "1.2.643.7.1.2.5.1.1"}};
  for (const auto& set : kSets) {
    SubstitutionTables named;
    if (FindNamedTables(set.name, named) && named == tables) return set.oid;
  }
  return nullptr;
}

bool LibraryReady() {
  static const bool ready =
      gcry_check_version(nullptr) != nullptr && gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0) == 0;
  return ready;
}

}  // namespace

CReferenceCycle::CReferenceCycle(const SubstitutionTables& tables, const std::uint8_t key[32]) : m_tables(tables) {
  for (int i = 0; i < 8; ++i) m_key[i] = LoadLe(key + 4 * i);
  const char* oid = LibraryTablesOid(tables);
  if (oid == nullptr) {
    m_ready = true;
    return;
  }
  if (!LibraryReady() || gcry_cipher_open(&m_library, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0) != 0) return;
  // Key bytes go to libgcrypt unchanged: it reads k0..k7 little-endian as this format does.
  m_ready = gcry_cipher_setkey(m_library, key, 32) == 0 &&
            gcry_cipher_ctl(m_library, GCRYCTL_SET_SBOX, const_cast<char*>(oid), 0) == 0;
}

CReferenceCycle::~CReferenceCycle() {
  if (m_library != nullptr) gcry_cipher_close(m_library);
}

void CReferenceCycle::Encrypt(std::uint32_t& x0, std::uint32_t& x1) const {
  if (m_library == nullptr) {
    TableCycleEncrypt(m_tables, m_key, x0, x1);
    return;
  }
  // libgcrypt feeds the word at bytes 0..3 to the round function first, this format X1, so the
  // block goes in and comes out with its two words exchanged.
  std::uint8_t block[8];
  StoreLe(block, x1);
  StoreLe(block + 4, x0);
  gcry_cipher_encrypt(m_library, block, 8, nullptr, 0);
  x1 = LoadLe(block);
  x0 = LoadLe(block + 4);
}
