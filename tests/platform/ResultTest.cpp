/*
 * Pins down what callers may rely on in a Result or Status: which path a failure carries, when
 * Error() is 0, and that a value that can only be moved gets in and out.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace {

// The layer nearest the failure names the path; a caller further out never renames it.
TEST(Result, AtKeepsAPathAlreadySet) {
  Result<int> inner = Fail(EACCES, wxT("inner"));
  inner.At(wxT("outer"));
  EXPECT_EQ(inner.Why().path, wxT("inner"));
  Status unplaced = Fail(EIO);
  EXPECT_EQ(std::move(unplaced).At(wxT("first")).At(wxT("second")).Why().path, wxT("first"));
  // A success has no path to take.
  Status fine;
  fine.At(wxT("somewhere"));
  EXPECT_TRUE(fine.Ok());
  EXPECT_TRUE(fine.Why().path.empty());
}

// A failure made from text alone also has Error() 0, so 0 does not prove success: Ok() is what
// tells the two apart.
TEST(Result, ErrorIsZeroOnlyForASuccessOrAFailureToldByItsText) {
  EXPECT_EQ(Result<int>(0).Error(), 0);
  EXPECT_EQ(Status().Error(), 0);
  EXPECT_EQ(StatusOf(0).Error(), 0);
  EXPECT_TRUE(StatusOf(0).Ok());
  EXPECT_EQ(StatusOf(ENOENT).Error(), ENOENT);
  const Status told = FailWith(wxT("malformed"));
  EXPECT_FALSE(told.Ok());
  EXPECT_EQ(told.Error(), 0);
  EXPECT_EQ(told.Why().text, wxT("malformed"));
}

TEST(Result, AMoveOnlyValueSurvives) {
  Result<std::unique_ptr<int>> held(std::make_unique<int>(42));
  ASSERT_TRUE(held.Ok());
  std::unique_ptr<int> taken = std::move(*held);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 42);
}

}  // namespace
