#include "batch/PathPattern.h"

#include <algorithm>

namespace {

// Outside a set, only a character that would otherwise be a wildcard, or "\" itself, is
// escaped; "wip\old" means a Windows path and must not quietly become "wipold".
bool IsEscapable(wchar_t c) { return c == L'\\' || c == L'*' || c == L'?' || c == L'[' || c == L']'; }

}  // namespace

std::size_t CPathPattern::ReadSet(const std::wstring& text, std::size_t open, Token& set) {
  const std::size_t n = text.size();
  std::size_t i = open + 1;
  if (i < n && (text[i] == L'!' || text[i] == L'^')) {
    set.negated = true;
    ++i;
  }
  const std::size_t first = i;
  while (i < n) {
    wchar_t low = text[i];
    if (low == L']' && i != first) return i + 1;
    // rsync reads "[[:digit:]]" as a class; taking it as the members "[", ":", "d" ... would
    // match other names than the user meant.
    if (low == L'[' && i + 1 < n && text[i + 1] == L':') return std::wstring::npos;
    if (low == L'\\') {
      if (++i == n) return std::wstring::npos;
      low = text[i];
    }
    wchar_t high = low;
    if (i + 2 < n && text[i + 1] == L'-' && text[i + 2] != L']') {
      i += 2;
      high = text[i];
      if (high == L'\\') {
        if (++i == n) return std::wstring::npos;
        high = text[i];
      }
    }
    set.ranges.emplace_back(low, high);
    ++i;
  }
  return std::wstring::npos;
}

bool CPathPattern::Compile(const std::wstring& text, CPathPattern& pattern) {
  CPathPattern compiled;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    Token token;
    const wchar_t c = text[i];
    if (c == L'*') {
      const std::size_t end = std::min(text.find_first_not_of(L'*', i), n);
      token.kind = end - i > 1 ? Kind::kDoubleStar : Kind::kStar;
      i = end;
    } else if (c == L'?') {
      token.kind = Kind::kAnyCharacter;
      ++i;
    } else if (c == L'[') {
      token.kind = Kind::kSet;
      i = ReadSet(text, i, token);
      if (i == std::wstring::npos) return false;
    } else if (c == L'\\') {
      if (i + 1 == n || !IsEscapable(text[i + 1])) return false;
      token.character = text[i + 1];
      i += 2;
    } else {
      token.character = c;
      ++i;
    }
    compiled.m_tokens.push_back(std::move(token));
  }
  pattern = std::move(compiled);
  return true;
}

bool CPathPattern::Accepts(const Token& token, wchar_t c) {
  switch (token.kind) {
    case Kind::kCharacter:
      return c == token.character;
    case Kind::kAnyCharacter:
      return c != L'/';
    case Kind::kSet: {
      if (c == L'/') return false;
      const bool member = std::any_of(token.ranges.begin(), token.ranges.end(),
                                      [c](const std::pair<wchar_t, wchar_t>& r) { return r.first <= c && c <= r.second; });
      return member != token.negated;
    }
    default:
      return false;
  }
}

// Token by token, which ends of the path the tokens so far can reach: every step is linear in
// the path's length, so no pattern, however many stars it holds, takes more than tokens times
// characters.
bool CPathPattern::Matches(const std::wstring& path, bool atAnyDepth) const {
  const std::size_t n = path.size();
  std::vector<char> reached(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  for (std::size_t j = 0; j <= n; ++j) reached[j] = j == 0 || (atAnyDepth && path[j - 1] == L'/');
  for (const Token& token : m_tokens) {
    next[0] = token.kind == Kind::kStar || token.kind == Kind::kDoubleStar ? reached[0] : 0;
    for (std::size_t j = 1; j <= n; ++j) {
      switch (token.kind) {
        case Kind::kStar:
          next[j] = reached[j] || (next[j - 1] && path[j - 1] != L'/');
          break;
        case Kind::kDoubleStar:
          next[j] = reached[j] || next[j - 1];
          break;
        default:
          next[j] = reached[j - 1] && Accepts(token, path[j - 1]);
          break;
      }
    }
    reached.swap(next);
  }
  return reached[n] != 0;
}
