#pragma once
// --exclude and --include: which files and directories of a tree a run leaves out.

#include "batch/PathPattern.h"
#include "platform/NativePath.h"

#include <wx/string.h>

#include <vector>

enum class FilterKind { kExclude, kInclude };

// The patterns in the order they were given; the first that matches a path decides, as in rsync,
// so an include keeps what a later exclude would leave out. A pattern matches the last names of
// a path (one without "/" the last name alone), at any depth, unless it starts with "/", which
// ties it to the root; a trailing "/" matches directories only. Names are compared as the system
// compares them: ignoring case where the system does.
class CPathFilter {
 public:
  explicit CPathFilter(bool ignoreCase = kFileNamesIgnoreCase) : m_ignoreCase(ignoreCase) {}

  // Appends a rule. An empty pattern adds nothing, as an empty extension list does, so that a
  // script's empty variable changes nothing. False, with nothing added, when the pattern cannot
  // be read (see CPathPattern::Compile) or names nothing but the root ("/").
  bool Add(FilterKind kind, const wxString& pattern);

  bool IsEmpty() const { return m_rules.empty(); }

  // `relativePath` is below the root, names separated by "/", without "/" at either end.
  bool IsExcluded(const wxString& relativePath, bool isDirectory) const;

 private:
  struct Rule {
    FilterKind kind;
    bool anchored;       // started with "/": matches from the root only
    bool directoryOnly;  // ended with "/"
    CPathPattern pattern;
  };
  std::wstring Comparable(const wxString& text) const;

  bool m_ignoreCase;
  std::vector<Rule> m_rules;
};
