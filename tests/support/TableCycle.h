#pragma once

#include "coder/LoaderSettings.h"

#include <cstdint>

// The GOST 28147-89 basic cycle written out plainly from its tables, for the test decryptor.
// libgcrypt only knows table sets by name and cannot be given tables of the user's own, so
// files made with custom tables are decrypted with this instead; a unit test holds it to
// libgcrypt on every named set. `key` holds k0..k7; X0 and X1 are the block's two words in
// this format's order (X0 at bytes 0..3).
void TableCycleEncrypt(const SubstitutionTables& tables, const std::uint32_t key[8], std::uint32_t& x0,
                       std::uint32_t& x1);
