#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitExtensionList, TrimsSplitsDropsEmptyItemsAndLeadingDots) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
  } const cases[] = {
      {"lsp", {"lsp"}},
      {" lsp ; fas;;DCL", {"lsp", "fas", "DCL"}},
      {"", {}},
      {";", {}},
      {" ;\t; ", {}},
      {".lsp", {"lsp"}},
      {".dcl;.txt", {"dcl", "txt"}},
      {" .mnl ;.", {"mnl"}},
      {"..lsp", {".lsp"}},
      {"\tmnl\r\n\v\f", {"mnl"}},
      {"lsp;lsp", {"lsp", "lsp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<wxString> list;
    wxString refused;
    EXPECT_TRUE(SplitExtensionList(list, wxString::FromUTF8(c.value), refused));
    std::vector<std::string> got;
    for (const wxString& item : list) got.push_back(item.utf8_string());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(SplitExtensionList, RefusesWhatNoExtensionHoldsAndKeepsTheList) {
  struct Case {
    const char* value;
    const char* refused;
  } const cases[] = {
      {"dcl,txt", "dcl,txt"}, {"lsp;a b", "a b"},   {"*.lsp", "*.lsp"}, {"ls?", "ls?"},
      {"sub/lsp", "sub/lsp"}, {"sub\\lsp", "sub\\lsp"}, {" c:lsp ", "c:lsp"}, {". lsp", ". lsp"},
      {"a\tb;c,d", "a\tb"},   {";;x,;y", "x,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<wxString> list = {wxT("kept")};
    wxString refused;
    EXPECT_FALSE(SplitExtensionList(list, wxString::FromUTF8(c.value), refused));
    EXPECT_EQ(refused.utf8_string(), c.refused);
    EXPECT_EQ(list, std::vector<wxString>{wxT("kept")});
  }
}

TEST(SplitExtensionList, AppendsToWhatIsThere) {
  std::vector<wxString> list = {wxT("lsp")};
  wxString refused;
  EXPECT_TRUE(SplitExtensionList(list, wxT("fas;"), refused));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], wxT("fas"));
}

}  // namespace
