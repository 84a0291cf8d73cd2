#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken property ends the run as a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                   \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                             \
    }                                                                           \
  } while (false)

// A fresh directory for a target's files, below TMPDIR when it is set: the fuzz script points it
// into its own working directory, so that it removes what its targets made and nothing else.
inline std::string MakeScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lspencrypt-fuzz-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) std::abort();
  return path;
}
