#pragma once

#include <array>
#include <cstdint>
#include <string>

// Eight tables of sixteen 4-bit entries; table j replaces bits 4j..4j+3 of a word. They must be
// exactly the tables of the loader that reads the files.
using SubstitutionTables = std::array<std::array<std::uint8_t, 16>, 8>;

// "test" (GOST R 34.11-94 test parameter set, 1.2.643.2.2.30.0), "cryptopro-a"
// (1.2.643.2.2.31.1) and "z" (tc26 set Z, 1.2.643.7.1.2.5.1.1, the tables of GOST R 34.12-2015).
bool FindNamedTables(const std::string& name, SubstitutionTables& tables);

const SubstitutionTables& DefaultTables();

// True when every table is a permutation of 0..15; `badTable` names the first one that is not.
bool AreValidTables(const SubstitutionTables& tables, int& badTable);
