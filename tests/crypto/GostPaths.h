#pragma once

#include "crypto/GostCycle.h"
#include "crypto/GostPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A test that runs once through every path of the gamma. A path the processor lacks is skipped
// with the reason, so a run shows which paths it checked. Each suite derives its own fixture
// and instantiates it with INSTANTIATE_TEST_SUITE_P(Paths, Fixture, testing::ValuesIn(kAllGostPaths),
// GostPathTestName).
class CGostPathTest : public testing::TestWithParam<GostPath> {
 protected:
  void SetUp() override {
    if (!ProcessorHasGostPath(GetParam()))
      GTEST_SKIP() << "this processor has no " << GostPathName(GetParam()) << " path";
  }

  std::shared_ptr<const CGostCycle> Cycle(const SubstitutionTables& tables) const {
    auto cycle = std::make_shared<const CGostCycle>(tables, GetParam());
    EXPECT_EQ(cycle->Path(), GetParam());
    return cycle;
  }
};

inline std::string GostPathTestName(const testing::TestParamInfo<GostPath>& info) {
  return GostPathName(info.param);
}
