#include "crypto/SubstitutionTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Table j holds (i + j) mod 16 at i: a permutation in every place, and each unlike the others.
SubstitutionTables TurnedTables() {
  SubstitutionTables tables;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) tables[j][i] = static_cast<std::uint8_t>((i + j) % 16);
  return tables;
}

// A table the loader cannot use is found in whichever of the eight places it stands, the last
// one too, and named.
TEST(AreValidTables, ATableThatIsNoPermutationIsFoundInEveryPlace) {
  int badTable = -1;
  ASSERT_TRUE(AreValidTables(TurnedTables(), badTable));
  struct Flaw {
    const char* name;
    void (*apply)(std::array<std::uint8_t, 16>& table);
  } const flaws[] = {
      {"an entry twice", [](std::array<std::uint8_t, 16>& table) { table[5] = table[6]; }},
      {"an entry beyond 15", [](std::array<std::uint8_t, 16>& table) { table[15] = 16; }},
  };
  for (int j = 0; j < 8; ++j) {
    for (const Flaw& flaw : flaws) {
      SCOPED_TRACE(std::string(flaw.name) + " in table " + std::to_string(j));
      SubstitutionTables tables = TurnedTables();
      flaw.apply(tables[j]);
      badTable = -1;
      EXPECT_FALSE(AreValidTables(tables, badTable));
      EXPECT_EQ(badTable, j);
    }
  }
}

}  // namespace
