/*
 * Holds the built-in substitution table sets, finds one by name and checks that a set is usable.
 * FindNamedTables copies the chosen set out, whereas DefaultTables refers to the constant set that
 * "test" also names. AreValidTables works on whatever set it is given and is not called by the
 * lookup.
 */
#include "crypto/SubstitutionTables.h"

namespace {

// Each row is one table, entries in index order; row 0 serves the least significant four bits.
const SubstitutionTables kTestTables = {{
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
}};

const SubstitutionTables kCryptoProATables = {{
    {9, 6, 3, 2, 8, 11, 1, 7, 10, 4, 14, 15, 12, 0, 13, 5},
    {3, 7, 14, 9, 8, 10, 15, 0, 5, 2, 6, 12, 11, 4, 13, 1},
    {14, 4, 6, 2, 11, 3, 13, 8, 12, 15, 5, 10, 0, 7, 1, 9},
    {14, 7, 10, 12, 13, 1, 3, 9, 0, 2, 11, 4, 15, 8, 5, 6},
    {11, 5, 1, 9, 8, 13, 15, 0, 14, 4, 2, 3, 12, 7, 10, 6},
    {3, 10, 13, 12, 1, 2, 0, 11, 7, 5, 9, 4, 8, 15, 14, 6},
    {1, 13, 2, 9, 7, 10, 6, 0, 8, 12, 4, 5, 15, 3, 11, 14},
    {11, 10, 15, 5, 0, 12, 14, 8, 6, 2, 3, 9, 1, 7, 13, 4},
}};

const SubstitutionTables kZTables = {{
    {12, 4, 6, 2, 10, 5, 11, 9, 14, 8, 13, 7, 0, 3, 15, 1},
    {6, 8, 2, 3, 9, 10, 5, 12, 1, 14, 4, 7, 11, 13, 0, 15},
    {11, 3, 5, 8, 2, 15, 10, 13, 14, 1, 7, 4, 12, 9, 6, 0},
    {12, 8, 2, 1, 13, 4, 15, 6, 7, 0, 10, 5, 3, 14, 9, 11},
    {7, 15, 5, 10, 8, 1, 6, 13, 0, 9, 3, 14, 11, 4, 2, 12},
    {5, 13, 15, 6, 9, 2, 12, 10, 11, 7, 8, 1, 4, 3, 14, 0},
    {8, 14, 2, 5, 6, 9, 1, 12, 15, 4, 11, 0, 13, 10, 3, 7},
    {1, 7, 14, 13, 0, 5, 8, 3, 4, 15, 10, 6, 9, 12, 11, 2},
}};

}  // namespace

// The match is exact, including case; an unknown name returns false and leaves `tables` as it was.
bool FindNamedTables(const std::string& name, SubstitutionTables& tables) {
  if (name == "test") {
    tables = kTestTables;
  } else if (name == "cryptopro-a") {
    tables = kCryptoProATables;
  } else if (name == "z") {
    tables = kZTables;
  } else {
    return false;
  }
  return true;
}

const SubstitutionTables& DefaultTables() { return kTestTables; }

bool AreValidTables(const SubstitutionTables& tables, int& badTable) {
  for (int j = 0; j < 8; ++j) {
    // Bit v is set once value v has occurred. Sixteen entries can fill all sixteen bits only if
    // none repeats, so a row with 4 twice and no 10 ends at 0xFBFF and fails.
    unsigned seen = 0;
    for (std::uint8_t entry : tables[j]) {
      // Skipping larger entries keeps the shift within the word's width, and the bit they leave
      // unset still fails the table.
      if (entry < 16) seen |= 1u << entry;
    }
    if (seen != 0xFFFFu) {
      badTable = j;
      return false;
    }
  }
  return true;
}
