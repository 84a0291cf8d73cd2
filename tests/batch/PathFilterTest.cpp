// Which paths the --exclude and --include patterns leave out. Each expected answer is what rsync
// answers for the same rules and path; the refused patterns are this tool's own choice.
#include "batch/PathFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Rules = std::vector<std::pair<FilterKind, std::string>>;
constexpr FilterKind kExclude = FilterKind::kExclude;
constexpr FilterKind kInclude = FilterKind::kInclude;

CPathFilter Filter(const Rules& rules, bool ignoreCase = false) {
  CPathFilter filter(ignoreCase);
  for (const auto& rule : rules) EXPECT_TRUE(filter.Add(rule.first, wxString::FromUTF8(rule.second))) << rule.second;
  return filter;
}

struct Case {
  std::string path;
  bool isDirectory;
  bool excluded;
};

void Check(const Rules& rules, const std::vector<Case>& cases, bool ignoreCase = false) {
  const CPathFilter filter = Filter(rules, ignoreCase);
  for (const Case& c : cases) {
    SCOPED_TRACE(rules.front().second + " on " + c.path + (c.isDirectory ? "/" : ""));
    EXPECT_EQ(filter.IsExcluded(wxString::FromUTF8(c.path), c.isDirectory), c.excluded);
  }
}

TEST(PathFilter, OnePatternMatchesWhatRsyncMatches) {
  const struct {
    std::string pattern;
    std::vector<Case> cases;
  } table[] = {
      // Without "/": a name at any depth, file or directory.
      {"*.bak.lsp", {{"a.bak.lsp", false, true}, {"x/y/a.bak.lsp", false, true}, {"a.lsp", false, false},
                     {"a.bak.lsp.txt", false, false}, {"a.bak.lsp/b.lsp", false, false}}},
      {"wip", {{"wip", true, true}, {"a/wip", true, true}, {"wip", false, true}, {"wip2", true, false},
               {"wip/a.lsp", false, false}}},
      // A trailing "/": directories only.
      {"wip/", {{"wip", true, true}, {"a/b/wip", true, true}, {"wip", false, false}}},
      // A "/" inside: the last names of the path, at any depth, on name boundaries.
      {"sub/x.lsp", {{"sub/x.lsp", false, true}, {"a/sub/x.lsp", false, true}, {"asub/x.lsp", false, false},
                     {"x.lsp", false, false}}},
      // A leading "/": from the root only.
      {"/wip/", {{"wip", true, true}, {"a/wip", true, false}}},
      {"/sub/x.lsp", {{"sub/x.lsp", false, true}, {"a/sub/x.lsp", false, false}}},
      // "*" and "?" stay within a name.
      {"*/x.lsp", {{"a/x.lsp", false, true}, {"a/b/x.lsp", false, true}, {"x.lsp", false, false}}},
      {"/*/x.lsp", {{"a/x.lsp", false, true}, {"a/b/x.lsp", false, false}}},
      {"a*x.lsp", {{"abx.lsp", false, true}, {"ax.lsp", false, true}, {"a/x.lsp", false, false}}},
      {"?.lsp", {{"a.lsp", false, true}, {"d/a.lsp", false, true}, {"ab.lsp", false, false}, {".lsp", false, false}}},
      {"a?x", {{"a-x", false, true}, {"a/x", false, false}}},
      // "**" crosses "/"; between two "/" it stands for at least one directory.
      {"a**x.lsp", {{"a/b/x.lsp", false, true}, {"ax.lsp", false, true}, {"b/x.lsp", false, false}}},
      {"/a/**", {{"a/b.lsp", false, true}, {"a/b/c/d.lsp", false, true}, {"a", true, false}, {"b/a/c.lsp", false, false}}},
      {"a/**/x.lsp", {{"a/b/x.lsp", false, true}, {"a/b/c/x.lsp", false, true}, {"a/x.lsp", false, false}}},
      {"**/x.lsp", {{"x.lsp", false, true}, {"a/b/x.lsp", false, true}, {"a/bx.lsp", false, false}}},
      {"foo**", {{"foo.lsp", false, true}, {"a/foo1/b.lsp", false, true}, {"afoo", false, false}}},
      // Sets: members, ranges, negation, a leading "]", a trailing "-"; never "/".
      {"[ab].lsp", {{"a.lsp", false, true}, {"b.lsp", false, true}, {"c.lsp", false, false}}},
      {"[a-c]x", {{"bx", false, true}, {"cx", false, true}, {"dx", false, false}}},
      {"[!a]x", {{"bx", false, true}, {"ax", false, false}}},
      {"[^a-c]x", {{"dx", false, true}, {"bx", false, false}}},
      {"[]]x", {{"]x", false, true}, {"x", false, false}}},
      {"[a-]x", {{"-x", false, true}, {"bx", false, false}}},
      {"a[!b]x", {{"a/x", false, false}, {"acx", false, true}}},
      // "\" makes a wildcard an ordinary character.
      {"\\*.lsp", {{"*.lsp", false, true}, {"a.lsp", false, false}}},
      {"\\[x]", {{"[x]", false, true}, {"x", false, false}}},
      // Case counts where the system's names keep it.
      {"WIP/", {{"wip", true, false}, {"WIP", true, true}}},
  };
  for (const auto& row : table) Check({{kExclude, row.pattern}}, row.cases);
}

TEST(PathFilter, TheFirstPatternThatMatchesDecides) {
  Check({{kInclude, "keep.lsp"}, {kExclude, "*.lsp"}},
        {{"keep.lsp", false, false}, {"a/keep.lsp", false, false}, {"other.lsp", false, true}});
  // An include after the exclude comes too late.
  Check({{kExclude, "*.lsp"}, {kInclude, "keep.lsp"}}, {{"keep.lsp", false, true}});
  // An include alone leaves nothing out, and neither does a path no pattern matches.
  Check({{kInclude, "*.lsp"}}, {{"a.lsp", false, false}, {"b.txt", false, false}});
  // A directory-only include passes over a file of that name to the next pattern.
  Check({{kInclude, "lib/"}, {kExclude, "lib"}}, {{"lib", true, false}, {"lib", false, true}});
}

TEST(PathFilter, NamesFoldCaseWhereTheSystemIgnoresIt) {
  Check({{kExclude, "WIP/"}, {kExclude, "[A-C].lsp"}, {kExclude, "/Lib/X.LSP"}},
        {{"wip", true, true}, {"Wip", true, true}, {"b.lsp", false, true}, {"B.LSP", false, true},
         {"lib/x.lsp", false, true}, {"d.lsp", false, false}},
        true);
}

TEST(PathFilter, RefusesWhatCannotBeMeantAsWritten) {
  for (const char* pattern : {"[a", "a[", "[!", "[]", "[a-", "x\\", "wip\\old", "\\.lsp", "[[:digit:]].lsp", "/",
                              "//"}) {
    SCOPED_TRACE(pattern);
    CPathFilter filter;
    EXPECT_FALSE(filter.Add(FilterKind::kExclude, wxString::FromUTF8(pattern)));
    EXPECT_TRUE(filter.IsEmpty());
  }
  CPathFilter filter;
  EXPECT_TRUE(filter.Add(FilterKind::kExclude, wxString()));
  EXPECT_TRUE(filter.IsEmpty());
}

}  // namespace
