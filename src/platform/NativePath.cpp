/*
 * Compares link-resolved paths as text; a path that cannot be resolved counts as not inside.
 */
#include "platform/NativePath.h"

bool IsInsideDirectory(const std::string& inner, const std::string& outer) {
  const std::string resolvedInner = ResolvedPath(inner);
  const std::string resolvedOuter = ResolvedPath(outer);
  if (resolvedInner.empty() || resolvedOuter.empty()) return false;
  if (resolvedInner == resolvedOuter) return true;
  // The separator keeps "/ab" from counting as inside "/a"; "/" already ends with one.
  const std::string prefix = resolvedOuter.back() == kNativeSeparator ? resolvedOuter : resolvedOuter + kNativeSeparator;
  return resolvedInner.compare(0, prefix.size(), prefix) == 0;
}
