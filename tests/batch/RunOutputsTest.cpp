// CRunOutputs: a destination is taken once, by the file written there and, where names fold, by
// its path below the root in any spelling.
#include "batch/RunOutputs.h"

#include <gtest/gtest.h>

namespace {

const wxString kRoot = wxT("/out/");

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
    EXPECT_EQ(outputs.Contains(c.second, FileIdentity{1, 2}), !c.secondTakes);
    EXPECT_EQ(outputs.Take(c.second, nullptr), c.secondTakes);
  }
}

TEST(RunOutputs, AFileThisRunWroteIsTakenWhateverItsPath) {
  for (const bool namesFold : {false, true}) {
    SCOPED_TRACE(namesFold ? "names fold" : "names apart");
    CRunOutputs outputs(kRoot, [namesFold] { return namesFold; });
    const FileIdentity written{7, 42};
    ASSERT_TRUE(outputs.Take(wxT("/out/a.lsp"), nullptr));
    outputs.Add(written);
    EXPECT_TRUE(outputs.Contains(wxT("/out/b.lsp"), written));
    EXPECT_FALSE(outputs.Take(wxT("/out/b.lsp"), &written));
    const FileIdentity other{7, 43};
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
