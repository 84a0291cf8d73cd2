#pragma once
// How long what a test waits for may take before it counts as hung. A lost wake-up leaves threads
// waiting for ever; these limits make it fail in seconds, where the test runner's own limit would
// take minutes and say nothing of what hung. Each is many times what it takes at its
// slowest, on a busy machine; the sanitizer and unoptimised builds run several times slower and
// get limits to match (LSPENCRYPT_TEST_SLOWDOWN, from tests/CMakeLists.txt).

#include <chrono>

// A scope in the test program itself, guarded by a CWatchdog.
constexpr std::chrono::seconds kHangLimit(10 * LSPENCRYPT_TEST_SLOWDOWN);
// One run of the tool through RunTool: most take well under a second, the 400 MB run on many
// workers a few seconds, more when the tests run side by side on a loaded machine. Runs of
// gigabytes, which tests start and wait for themselves, get longer.
constexpr int kRunLimitSeconds = 60 * LSPENCRYPT_TEST_SLOWDOWN;
