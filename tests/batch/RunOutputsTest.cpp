// CRunOutputs: a destination is taken once, by the file written there and, where names fold, by
// its path below the root in any spelling.
#include "batch/RunOutputs.h"

#include "platform/OutputDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const wxString kRoot = wxT("/out/");

FileStatus FileWith(const FileIdentity& identity, const FileTime& changed) {
  FileStatus status;
  status.identity = identity;
  status.isRegular = true;
  status.changed = changed;
  return status;
}

TEST(RunOutputs, ASecondSourceForOneFoldedPathIsRefusedOnlyWhereNamesFold) {
  struct Case {
    const char* what;
    bool namesFold;
    const wxChar* first;
    const wxChar* second;
    bool firstReleased;
    bool secondTakes;
  } const cases[] = {
      {"case pair", true, wxT("/out/a.lsp"), wxT("/out/A.lsp"), false, false},
      {"case pair, names apart", false, wxT("/out/a.lsp"), wxT("/out/A.lsp"), false, true},
      {"same path", true, wxT("/out/a.lsp"), wxT("/out/a.lsp"), false, false},
      {"directory and name in other case", true, wxT("/out/Sub/a.lsp"), wxT("/out/sub/A.LSP"), false, false},
      {"other directory", true, wxT("/out/sub/a.lsp"), wxT("/out/a.lsp"), false, true},
      {"other name", true, wxT("/out/a.lsp"), wxT("/out/b.lsp"), false, true},
      {"first given back", true, wxT("/out/a.lsp"), wxT("/out/A.lsp"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRunOutputs outputs(kRoot, [&c] { return c.namesFold; });
    ASSERT_TRUE(outputs.Take(c.first, nullptr));
    if (c.firstReleased) outputs.Release(c.first);
    EXPECT_EQ(outputs.Contains(c.second, FileWith(FileIdentity{1, 2}, FileTime())), !c.secondTakes);
    EXPECT_EQ(outputs.Take(c.second, nullptr), c.secondTakes);
  }
}

TEST(RunOutputs, AFileThisRunWroteIsTakenWhateverItsPath) {
  for (const bool namesFold : {false, true}) {
    SCOPED_TRACE(namesFold ? "names fold" : "names apart");
    CRunOutputs outputs(kRoot, [namesFold] { return namesFold; });
    const FileStatus written = FileWith(FileIdentity{7, 42}, FileTime());
    ASSERT_TRUE(outputs.Take(wxT("/out/a.lsp"), nullptr));
    outputs.Add(wxT("/out/a.lsp"), written.identity);
    EXPECT_TRUE(outputs.Contains(wxT("/out/b.lsp"), written));
    EXPECT_FALSE(outputs.Take(wxT("/out/b.lsp"), &written));
    const FileStatus other = FileWith(FileIdentity{7, 43}, FileTime());
    EXPECT_TRUE(outputs.Take(wxT("/out/b.lsp"), &other));
  }
}

// Answering may mean making the root and a file in it: once per run, and not before a
// destination is taken.
TEST(RunOutputs, AsksWhetherNamesFoldOnceAndOnlyWhenADestinationIsTaken) {
  int asked = 0;
  CRunOutputs outputs(kRoot, [&asked] {
    ++asked;
    return true;
  });
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(outputs.Take(wxT("/out/a.lsp"), nullptr));
  ASSERT_TRUE(outputs.Take(wxT("/out/b.lsp"), nullptr));
  EXPECT_FALSE(outputs.Take(wxT("/out/B.lsp"), nullptr));
  EXPECT_EQ(asked, 1);
}

}  // namespace

// What the run knows is kept per destination directory while some work holds the directory.
namespace directories {

FileTime Later(const FileTime& time, std::int64_t seconds) {
  FileTime later = time;
  later.seconds += seconds;
  return later;
}

// One directory under two paths, as a bind mount or a folded name gives it; here the second
// reaches it through a link, as a root may be one.
class RunOutputsDirectoriesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(m_dir / "a");
    std::error_code error;
    std::filesystem::create_directory_symlink(m_dir / "a", m_dir / "b", error);
    if (error) GTEST_SKIP() << "a link to a directory cannot be made here: " << error.message();
  }

  ScopedTempDir m_dir;
  const FileTime m_started{1700000000, 500000000};
};

TEST_F(RunOutputsDirectoriesTest, ADirectoryMetAgainRefusesWhatChangedSinceTheStartOnceItsWorkIsDone) {
  const FileIdentity written{7, 42};
  const FileIdentity other{7, 43};
  struct Case {
    const char* what;
    bool firstHeld;
    FileIdentity existing;
    FileTime changed;
    bool takes;
  } const cases[] = {
      {"the file written, the first still at work", true, written, Later(m_started, -3600), false},
      // The first path took the name and may be putting its file in place right now.
      {"another file, the first still at work", true, other, Later(m_started, -3600), false},
      {"the file written, the first done", false, written, Later(m_started, 1), false},
      {"changed just before the start", false, other, Later(m_started, -1), false},
      {"changed when it cannot be told", false, other, FileTime(), false},
      {"older than the run", false, other, Later(m_started, -3600), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRunOutputs outputs(kRoot, [] { return false; }, m_started);
    auto first = std::make_shared<COutputDirectory>(m_dir / "a");
    const auto second = std::make_shared<COutputDirectory>(m_dir / "b");
    ASSERT_TRUE(outputs.Take(wxT("/out/a/x.lsp"), nullptr, first));
    outputs.Add(wxT("/out/a/x.lsp"), written, first);
    if (!c.firstHeld) first.reset();
    const FileStatus existing = FileWith(c.existing, c.changed);
    EXPECT_EQ(outputs.Contains(wxT("/out/b/x.lsp"), existing, second), !c.takes);
    EXPECT_EQ(outputs.Take(wxT("/out/b/x.lsp"), &existing, second), c.takes);
  }
}

// Two paths to one directory at work at once, over a file of an earlier run: both take it before
// either has written it, and only the first may.
TEST_F(RunOutputsDirectoriesTest, AnExistingFileIsTakenThroughOnePathAtATime) {
  CRunOutputs outputs(kRoot, [] { return false; }, m_started);
  const auto first = std::make_shared<COutputDirectory>(m_dir / "a");
  const auto second = std::make_shared<COutputDirectory>(m_dir / "b");
  const FileStatus existing = FileWith(FileIdentity{7, 42}, Later(m_started, -3600));
  ASSERT_TRUE(outputs.Take(wxT("/out/a/x.lsp"), &existing, first));
  EXPECT_FALSE(outputs.Take(wxT("/out/b/x.lsp"), &existing, second));
  EXPECT_TRUE(outputs.Take(wxT("/out/b/y.lsp"), &existing, second));
  // Given back (its write failed): the other path may take it.
  outputs.Release(wxT("/out/a/x.lsp"));
  EXPECT_TRUE(outputs.Take(wxT("/out/b/x.lsp"), &existing, second));
}

// Once a directory's work is done its files are forgotten, unless it could not be told again.
TEST(RunOutputs, TheFilesOfADirectoryWhoseWorkIsDoneAreLetGoWhereItLeavesAMark) {
  ScopedTempDir dir;
  const FileTime started{1700000000, 0};
  const FileIdentity written{7, 42};
  const FileStatus existing = FileWith(written, Later(started, -3600));
  for (const bool identifiable : {true, false}) {
    SCOPED_TRACE(identifiable ? "a directory that is there" : "one that cannot be looked at");
    CRunOutputs outputs(kRoot, [] { return false; }, started);
    auto first = std::make_shared<COutputDirectory>(identifiable ? dir.Path() : dir / "missing");
    ASSERT_TRUE(outputs.Take(wxT("/out/a/x.lsp"), nullptr, first));
    outputs.Add(wxT("/out/a/x.lsp"), written, first);
    first.reset();
    const auto elsewhere = std::make_shared<COutputDirectory>(dir / "missing-too");
    EXPECT_EQ(outputs.Take(wxT("/out/c/x.lsp"), &existing, elsewhere), identifiable);
  }
}

// Where names fold the names taken in a directory outlive its work: another spelling of its path
// may come later, in a dry run too, where nothing was written that could tell.
TEST(RunOutputs, NamesTakenInADirectoryWhoseWorkIsDoneStayWhereNamesFold) {
  CRunOutputs outputs(kRoot, [] { return true; });
  // Each spelling's work is done before the next is met; a new directory met between lets go of
  // it.
  int others = 0;
  const auto visit = [&outputs, &others](const char* directory) {
    const wxString other = wxString::Format(wxT("/out/other%d/"), ++others);
    EXPECT_TRUE(outputs.Take(other + wxT("a.lsp"), nullptr, std::make_shared<COutputDirectory>("/nowhere/other")));
    return std::make_shared<COutputDirectory>(std::string("/nowhere/") + directory);
  };
  auto first = visit("Sub");
  ASSERT_TRUE(outputs.Take(wxT("/out/Sub/a.lsp"), nullptr, first));
  first.reset();
  auto second = visit("sub");
  EXPECT_FALSE(outputs.Take(wxT("/out/sub/A.lsp"), nullptr, second));
  EXPECT_TRUE(outputs.Take(wxT("/out/sub/b.lsp"), nullptr, second));
  second.reset();
  const auto third = visit("SUB");
  EXPECT_FALSE(outputs.Take(wxT("/out/SUB/A.LSP"), nullptr, third));
  EXPECT_FALSE(outputs.Take(wxT("/out/SUB/B.LSP"), nullptr, third));
  EXPECT_TRUE(outputs.Take(wxT("/out/SUB/c.lsp"), nullptr, third));
}

}  // namespace directories

namespace directories {

// Where names fold, a directory met again under another spelling of its path knows its names
// exactly; under another path altogether (a bind mount) it does not.
TEST_F(RunOutputsDirectoriesTest, WhereNamesFoldTheNamesAnswerForADirectoryMetAgainByItsFoldedPath) {
  struct Case {
    const char* what;
    const wxChar* second;
    bool takes;
  } const cases[] = {
      {"another spelling", wxT("/out/sub/b.lsp"), true},
      {"another path", wxT("/out/c/b.lsp"), false},
  };
  const FileStatus existing = FileWith(FileIdentity{7, 43}, FileTime());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRunOutputs outputs(kRoot, [] { return true; }, m_started);
    auto first = std::make_shared<COutputDirectory>(m_dir / "a");
    ASSERT_TRUE(outputs.Take(wxT("/out/Sub/a.lsp"), nullptr, first));
    outputs.Add(wxT("/out/Sub/a.lsp"), FileIdentity{7, 42}, first);
    first.reset();
    const auto second = std::make_shared<COutputDirectory>(m_dir / "b");
    EXPECT_EQ(outputs.Take(c.second, &existing, second), c.takes);
  }
}

}  // namespace directories

namespace directories {

// The second path was met while the first was still at work, and still is when the first is done.
TEST_F(RunOutputsDirectoriesTest, ADirectoryDoneWhileAnotherPathToItIsAtWorkLeavesItCareful) {
  const FileIdentity written{7, 42};
  CRunOutputs outputs(kRoot, [] { return false; }, m_started);
  auto first = std::make_shared<COutputDirectory>(m_dir / "a");
  const auto second = std::make_shared<COutputDirectory>(m_dir / "b");
  const FileStatus older = FileWith(FileIdentity{7, 43}, Later(m_started, -3600));
  ASSERT_TRUE(outputs.Take(wxT("/out/b/y.lsp"), &older, second));
  ASSERT_TRUE(outputs.Take(wxT("/out/a/x.lsp"), nullptr, first));
  outputs.Add(wxT("/out/a/x.lsp"), written, first);
  first.reset();
  ASSERT_TRUE(outputs.Take(wxT("/out/c/z.lsp"), nullptr, std::make_shared<COutputDirectory>(m_dir / "c")));
  const FileStatus existing = FileWith(written, Later(m_started, 1));
  EXPECT_FALSE(outputs.Take(wxT("/out/b/x.lsp"), &existing, second));
}

}  // namespace directories
