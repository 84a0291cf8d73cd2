#include "batch/PathFilter.h"

std::wstring CPathFilter::Comparable(const wxString& text) const {
  return (m_ignoreCase ? text.Lower() : text).ToStdWstring();
}

bool CPathFilter::Add(FilterKind kind, const wxString& pattern) {
  if (pattern.empty()) return true;
  std::wstring text = Comparable(pattern);
  const bool directoryOnly = text.back() == L'/';
  const bool anchored = text.front() == L'/';
  const std::size_t first = text.find_first_not_of(L'/');
  if (first == std::wstring::npos) return false;
  text = text.substr(first, text.find_last_not_of(L'/') + 1 - first);
  // rsync lets a leading "**/" stand for no directory at all as well, so "**/x.lsp" is also the
  // x.lsp at the root; below the root a pattern matches at any depth anyway.
  if (!anchored && text.compare(0, 3, L"**/") == 0) text.erase(0, 3);
  Rule rule{kind, anchored, directoryOnly, CPathPattern()};
  if (!CPathPattern::Compile(text, rule.pattern)) return false;
  m_rules.push_back(std::move(rule));
  return true;
}

bool CPathFilter::IsExcluded(const wxString& relativePath, bool isDirectory) const {
  if (m_rules.empty()) return false;
  const std::wstring path = Comparable(relativePath);
  for (const Rule& rule : m_rules) {
    if (rule.directoryOnly && !isDirectory) continue;
    if (rule.pattern.Matches(path, !rule.anchored)) return rule.kind == FilterKind::kExclude;
  }
  return false;
}
