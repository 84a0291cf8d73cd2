#include "batch/Containment.h"

#include "support/FakeDisk.h"

#include <gtest/gtest.h>

namespace {

// Source and destination trees as links and bind mounts lay them out.
TEST(DestinationInsideSource, ByThePathsWithEveryLinkResolved) {
  CFakeDisk disk;
  disk.AddDirectory("/src");
  disk.AddDirectory("/src/out");
  disk.AddDirectory("/srcother");
  disk.AddDirectory("/elsewhere");
  disk.AddLink("/alias", "/src");
  disk.AddLink("/src/sub", "/elsewhere");
  struct Case {
    const char* source;
    const char* destination;
    bool inside;
  } const cases[] = {
      {"/src", "/src/out", true},
      {"/src", "/src", true},
      {"/src", "/alias/out", true},
      {"/alias", "/src/out", true},
      // A name that only starts like the source's is beside it.
      {"/src", "/srcother", false},
      // A link in the source leads out of it.
      {"/src", "/src/sub", false},
      {"/src", "/elsewhere", false},
      // A destination that is not there yet cannot be told: nothing in it can be a source.
      {"/src", "/src/new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
    EXPECT_EQ(DestinationInsideSource(disk, wxString::FromUTF8(c.source), wxString::FromUTF8(c.destination)), c.inside);
  }
}

TEST(VisitOf, TheWalkNeverEntersItsOutputNorADirectoryTwice) {
  CFakeDisk disk;
  disk.AddDirectory("/src");
  disk.AddDirectory("/src/a");
  disk.AddDirectory("/src/a/b");
  disk.AddDirectory("/out");
  // The destination mounted again inside the source, and a link back up the tree.
  disk.AddLink("/src/a/mount", "/out");
  disk.AddLink("/src/a/b/up", "/src/a");
  disk.AddLink("/src/again", "/src/a/b");
  TreeBounds bounds = BoundsOf(disk, wxT("/src"), wxT("/out"));
  const auto visit = [&](const char* path) {
    return VisitOf(bounds, disk.LookAtPath(wxString::FromUTF8(path))->identity);
  };
  EXPECT_EQ(visit("/src"), Visit::kOnPath);
  EXPECT_EQ(visit("/src/a"), Visit::kWalk);
  EXPECT_EQ(visit("/src/a/mount"), Visit::kDestinationRoot);
  EnterBounds(bounds, disk.LookAtPath(wxT("/src/a"))->identity);
  EXPECT_EQ(visit("/src/a/b"), Visit::kWalk);
  EnterBounds(bounds, disk.LookAtPath(wxT("/src/a/b"))->identity);
  EXPECT_EQ(visit("/src/a/b/up"), Visit::kOnPath);
  LeaveBounds(bounds);
  LeaveBounds(bounds);
  // Walked already, off the current path: said so, and not walked again.
  EXPECT_EQ(visit("/src/again"), Visit::kWalkedBefore);
  EXPECT_EQ(visit("/src/a"), Visit::kWalkedBefore);
}

TEST(BoundsOf, RootsThatCannotBeLookedAtBoundNothing) {
  CFakeDisk disk;
  const TreeBounds bounds = BoundsOf(disk, wxT("/src"), wxT("/out"));
  EXPECT_FALSE(bounds.hasDestinationRoot);
  EXPECT_TRUE(bounds.path.empty());
  EXPECT_TRUE(bounds.walked.empty());
}

}  // namespace
