/*
 * Recognises the hidden temporary names by shape and reads back the process id they hold. Prefix
 * and suffix are checked first, then the two dashes that split the middle into three numbers, so a
 * foreign file is refused before its digits are converted.
 */
#include "platform/LeftoverName.h"

#include <cstdlib>

namespace {

constexpr char kPrefix[] = ".lspencrypt-";
constexpr char kSuffix[] = ".tmp";

// The number is a slot on POSIX and an address on Windows: up to 20 digits.
bool IsNumber(const std::string& text, std::size_t from, std::size_t to) {
  return to > from && to - from <= 20 && text.find_first_not_of("0123456789", from) >= to;
}

}  // namespace

bool ProcessOfTemporaryName(const std::string& name, std::uint32_t& process) {
  const std::size_t prefix = sizeof kPrefix - 1;
  const std::size_t suffix = sizeof kSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0)
    return false;
  const std::size_t end = name.size() - suffix;
  const std::size_t first = name.find('-', prefix);
  const std::size_t second = first < end ? name.find('-', first + 1) : std::string::npos;
  // ".lspencrypt-41-3-0.tmp" has its dashes at 14 and 16 and its end at 18. A missing or a third
  // dash is refused here.
  if (second >= end || name.find('-', second + 1) < end) return false;
  if (!IsNumber(name, prefix, first) || first - prefix > 10 || !IsNumber(name, first + 1, second) ||
      !IsNumber(name, second + 1, end))
    return false;
  // Ten digits at most cannot overflow, and the conversion stops at the dash. Ten digits can still
  // exceed 32 bits, hence the range check.
  const unsigned long long id = std::strtoull(name.c_str() + prefix, nullptr, 10);
  if (id == 0 || id > 0xFFFFFFFFull) return false;
  process = static_cast<std::uint32_t>(id);
  return true;
}
