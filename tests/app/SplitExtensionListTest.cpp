#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitExtensionList, TrimsSplitsAndDropsEmptyItems) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
  } const cases[] = {
      {"lsp", {"lsp"}},
      {" lsp ; fas;;DCL", {"lsp", "fas", "DCL"}},
      {"", {}},
      {";", {}},
      {" ;\t; ", {}},
      {".lsp", {".lsp"}},
      {"\tmnl\r\n\v\f", {"mnl"}},
      {"lsp;lsp", {"lsp", "lsp"}},
      {"a b;c", {"a b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<wxString> list;
    SplitExtensionList(list, wxString::FromUTF8(c.value));
    std::vector<std::string> got;
    for (const wxString& item : list) got.push_back(item.utf8_string());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(SplitExtensionList, AppendsToWhatIsThere) {
  std::vector<wxString> list = {wxT("lsp")};
  SplitExtensionList(list, wxT("fas;"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], wxT("fas"));
}

}  // namespace
