// CDirectory::RemoveOutput removes only the regular file it checked, whatever the name leads to
// by the time of the removal.
#include "platform/Directory.h"

#include "support/Files.h"
#include "support/Output.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 4;

// An output, for these tests, is a file that starts with "OUT!".
bool StartsWithOut(const FileStatus&, const std::uint8_t* start, std::size_t size) {
  return size == kHeaderSize && std::string(reinterpret_cast<const char*>(start), size) == "OUT!";
}

class RemoveOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "tree");
    std::filesystem::create_directories(m_dir / "outside");
    ASSERT_TRUE(m_tree.Open(m_dir / "tree").Ok());
  }

  std::string Tree(const std::string& name) { return m_dir / ("tree/" + name); }

  // "output" in the tree, a link to `target`.
  void MakeLink(const std::string& target) {
    ASSERT_EQ(::symlink((m_dir / target).c_str(), Tree("output").c_str()), 0);
  }

  // Every name in the directory, temporary ones included, sorted.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "tree"))
      names.push_back(entry.path().filename().string());
    return Sorted(names);
  }

  ScopedTempDir m_dir;
  CDirectory m_tree;
};

TEST_F(RemoveOutputTest, RemovesOnlyARegularFileTheCheckTakes) {
  WriteFile(m_dir / "outside/target", "OUT! outside the tree");
  // With nothing to read the check gets no bytes, and takes the file.
  const OutputCheck anyFile = [](const FileStatus&, const std::uint8_t*, std::size_t size) { return size == 0; };
  struct Case {
    const char* name;
    std::function<void()> make;
    std::size_t headerSize;
    OutputCheck check;
    bool pretend;
    Removal removal;
    bool remains;
  } const cases[] = {
      {"output", [&] { WriteFile(Tree("output"), "OUT! body"); }, kHeaderSize, StartsWithOut, false,
       Removal::kRemoved, false},
      {"output, pretending", [&] { WriteFile(Tree("output"), "OUT! body"); }, kHeaderSize, StartsWithOut, true,
       Removal::kRemoved, true},
      {"not an output", [&] { WriteFile(Tree("output"), "(plain)"); }, kHeaderSize, StartsWithOut, false,
       Removal::kLeft, true},
      {"too short to be one", [&] { WriteFile(Tree("output"), "OUT"); }, kHeaderSize, StartsWithOut, false,
       Removal::kLeft, true},
      {"any file, nothing read", [&] { WriteFile(Tree("output"), "(plain)"); }, 0, anyFile, false,
       Removal::kRemoved, false},
      {"link to an output", [&] { MakeLink("outside/target"); }, kHeaderSize, StartsWithOut, false, Removal::kLeft,
       true},
      {"link, nothing read", [&] { MakeLink("outside/target"); }, 0, anyFile, false, Removal::kLeft, true},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(Tree("output").c_str(), 0644), 0); }, kHeaderSize, StartsWithOut, false,
       Removal::kLeft, true},
      {"directory", [&] { std::filesystem::create_directory(Tree("output")); }, 0, anyFile, false, Removal::kLeft,
       true},
      {"nothing there", [] {}, kHeaderSize, StartsWithOut, false, Removal::kLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Tree("output"));
    c.make();
    struct stat before {};
    ::lstat(Tree("output").c_str(), &before);
    const Result<Removal> removal = m_tree.RemoveOutput("output", c.headerSize, c.check, c.pretend);
    EXPECT_TRUE(removal.Ok()) << removal.Error();
    EXPECT_EQ(removal.ValueOr(Removal::kReplaced), c.removal);
    struct stat after {};
    EXPECT_EQ(::lstat(Tree("output").c_str(), &after) == 0, c.remains);
    if (c.remains) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(Entries(), c.remains ? std::vector<std::string>{"output"} : std::vector<std::string>{});
    EXPECT_EQ(ReadFile(m_dir / "outside/target"), "OUT! outside the tree");
  }
}

// The check is the last moment before the removal: a file swapped in for the name then is the
// one the removal meets, and it must survive under its name, as must the checked file.
TEST_F(RemoveOutputTest, AFileSwappedInAfterTheCheckKeepsTheName) {
  WriteFile(Tree("output"), "OUT! checked");
  WriteFile(m_dir / "outside/intruder", "OUT! swapped in");
  const auto swapThenAgree = [&](const FileStatus& file, const std::uint8_t* start, std::size_t size) {
    EXPECT_TRUE(StartsWithOut(file, start, size));
    EXPECT_EQ(::rename(Tree("output").c_str(), Tree("moved").c_str()), 0);
    EXPECT_EQ(::rename((m_dir / "outside/intruder").c_str(), Tree("output").c_str()), 0);
    return true;
  };
  EXPECT_EQ(m_tree.RemoveOutput("output", kHeaderSize, swapThenAgree, false).ValueOr(Removal::kLeft),
            Removal::kReplaced);
  EXPECT_EQ(ReadFile(Tree("output")), "OUT! swapped in");
  EXPECT_EQ(ReadFile(Tree("moved")), "OUT! checked");
  // No temporary name is left behind.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"moved", "output"}));
}

}  // namespace
