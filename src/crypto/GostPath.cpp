/*
 * Settles which gamma implementation this run uses. RunGostPath starts from a requested path, lets
 * ParseGostPath replace it from the environment, and ChooseGostPath lowers it to what BestGostPath
 * found. The ranking lives only in the order of the enum and of kAllGostPaths, so both must stay
 * slowest first.
 */
#include "crypto/GostPath.h"

#include <cstdlib>
#include <cstring>

const char* GostPathName(GostPath path) {
  switch (path) {
    case GostPath::kPortable:
      return "portable";
    case GostPath::kAvx2:
      return "avx2";
    case GostPath::kAvx512:
      return "avx512";
  }
  return "portable";
}

bool ParseGostPath(const char* name, GostPath& path) {
  if (name == nullptr) return false;
  for (GostPath candidate : kAllGostPaths) {
    if (std::strcmp(name, GostPathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool ProcessorHasGostPath(GostPath path) {
#if defined(__GNUC__) && defined(__x86_64__)
  // The library behind __builtin_cpu_supports also asks the system whether it saves the wider
  // registers on a task switch, so a feature the system does not support counts as absent.
  switch (path) {
    case GostPath::kPortable:
      return true;
    case GostPath::kAvx2:
      return __builtin_cpu_supports("avx2");
    case GostPath::kAvx512:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  }
  return false;
#else
  return path == GostPath::kPortable;
#endif
}

GostPath BestGostPath() {
  GostPath best = GostPath::kPortable;
  for (GostPath path : kAllGostPaths) {
    if (ProcessorHasGostPath(path)) best = path;
  }
  return best;
}

// Compares enum positions: a request for kAvx512 with kAvx2 as best gives kAvx2, while a request
// for kPortable stays kPortable.
GostPath ChooseGostPath(GostPath requested, GostPath best) { return requested < best ? requested : best; }

GostPath RunGostPath() {
  static const GostPath path = [] {
    // Starting from the highest path means no cap: ParseGostPath leaves it alone when the variable
    // is unset or unknown.
    GostPath requested = GostPath::kAvx512;
    ParseGostPath(std::getenv(kGostPathVariable), requested);
    return ChooseGostPath(requested, BestGostPath());
  }();
  return path;
}
