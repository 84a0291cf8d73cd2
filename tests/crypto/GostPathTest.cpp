/*
 * Checks how a path for the GOST cycle is named, chosen and put to use. Parsing and choosing are
 * tested by value alone, so their expected results are the same on any processor. The last test
 * depends on the machine: it takes BestGostPath as the bound and holds ProcessorHasGostPath and
 * the path of a real CGostCycle against it.
 */
#include "crypto/GostPath.h"

#include "crypto/GostCycle.h"
#include "crypto/SubstitutionTables.h"

#include <gtest/gtest.h>

namespace {

TEST(GostPath, NamesReadBackAndNothingElseIsAPath) {
  for (GostPath path : kAllGostPaths) {
    // Starts from a path other than the expected one, so that a parse which returns true without
    // storing anything is caught: kPortable starts from kAvx512, the others from kPortable.
    GostPath read = path == GostPath::kPortable ? GostPath::kAvx512 : GostPath::kPortable;
    EXPECT_TRUE(ParseGostPath(GostPathName(path), read));
    EXPECT_EQ(read, path);
  }
  for (const char* name : {"", "AVX2", "avx", "avx512vbmi", "sse2", " portable"}) {
    SCOPED_TRACE(name);
    // kAvx2 is a marker here: a refused name must leave the caller's value as it was.
    GostPath read = GostPath::kAvx2;
    EXPECT_FALSE(ParseGostPath(name, read));
    EXPECT_EQ(read, GostPath::kAvx2);
  }
  GostPath read = GostPath::kAvx2;
  EXPECT_FALSE(ParseGostPath(nullptr, read));
}

TEST(GostPath, AskingForAPathAboveTheBestGivesTheBest) {
  const struct {
    GostPath requested;
    GostPath best;
    GostPath chosen;
  } cases[] = {
      {GostPath::kPortable, GostPath::kPortable, GostPath::kPortable},
      {GostPath::kAvx2, GostPath::kPortable, GostPath::kPortable},
      {GostPath::kAvx512, GostPath::kPortable, GostPath::kPortable},
      {GostPath::kPortable, GostPath::kAvx2, GostPath::kPortable},
      {GostPath::kAvx2, GostPath::kAvx2, GostPath::kAvx2},
      {GostPath::kAvx512, GostPath::kAvx2, GostPath::kAvx2},
      {GostPath::kPortable, GostPath::kAvx512, GostPath::kPortable},
      {GostPath::kAvx2, GostPath::kAvx512, GostPath::kAvx2},
      {GostPath::kAvx512, GostPath::kAvx512, GostPath::kAvx512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << GostPathName(c.requested) << " on " << GostPathName(c.best));
    // The lower of the two wins: kAvx512 on kAvx2 gives kAvx2, and kPortable on kAvx512 stays
    // kPortable.
    EXPECT_EQ(ChooseGostPath(c.requested, c.best), c.chosen);
  }
}

// The paths are ordered so that a processor with one has every one below it; the best is the
// highest it has, and a cycle never takes a path the processor lacks, whatever it is asked for.
TEST(GostPath, ACycleRunsOnlyPathsThisProcessorHas) {
  const GostPath best = BestGostPath();
  EXPECT_TRUE(ProcessorHasGostPath(GostPath::kPortable));
  for (GostPath path : kAllGostPaths) {
    SCOPED_TRACE(GostPathName(path));
    EXPECT_EQ(ProcessorHasGostPath(path), path <= best);
    const CGostCycle cycle(DefaultTables(), path);
    EXPECT_EQ(cycle.Path(), path <= best ? path : best);
    EXPECT_TRUE(ProcessorHasGostPath(cycle.Path()));
  }
  EXPECT_TRUE(ProcessorHasGostPath(RunGostPath()));
  std::printf("note: the best path of this processor is %s, this run uses %s\n", GostPathName(best),
              GostPathName(RunGostPath()));
}

}  // namespace
