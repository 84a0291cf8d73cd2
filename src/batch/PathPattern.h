#pragma once
// One wildcard pattern over paths whose names are separated by "/", read as rsync reads its
// patterns: "*" and "?" stay within a name, "**" crosses "/", "[...]" is a set of characters.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CPathPattern {
 public:
  // Reads `text`: "*" any run of characters but "/", "**" (or more stars) any run at all, "?"
  // one character but "/", "[abc]" "[a-z]" a set ("!" or "^" first: any character not in it; a
  // "]" first is a member; a set never matches "/"), "\" before one of \ * ? [ ] that character
  // itself. False for a pattern that cannot be meant as written: an unclosed "[", a character
  // class such as "[[:digit:]]", or a "\" before anything else (most likely a Windows path
  // separator, which would match no name).
  static bool Compile(const std::wstring& text, CPathPattern& pattern);

  // True when the pattern matches the whole of `path`, or with `atAnyDepth` also the part of it
  // after any "/".
  bool Matches(const std::wstring& path, bool atAnyDepth) const;

 private:
  enum class Kind { kCharacter, kAnyCharacter, kSet, kStar, kDoubleStar };
  struct Token {
    Kind kind = Kind::kCharacter;
    wchar_t character = 0;
    bool negated = false;
    std::vector<std::pair<wchar_t, wchar_t>> ranges;  // a set's members, each a closed range
  };
  // Reads the set whose "[" is at `open`; the index after its "]", or npos.
  static std::size_t ReadSet(const std::wstring& text, std::size_t open, Token& set);
  static bool Accepts(const Token& token, wchar_t c);

  std::vector<Token> m_tokens;
};
