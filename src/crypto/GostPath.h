#pragma once

// The ways the gamma can run, slowest first: plain C++, AVX2 (one byte of 32 blocks per register) and
// AVX-512 with VBMI (sixteen blocks per register, the tables looked up by byte permutes).
enum class GostPath { kPortable, kAvx2, kAvx512 };

constexpr GostPath kAllGostPaths[] = {GostPath::kPortable, GostPath::kAvx2, GostPath::kAvx512};

// Caps the path for tests and benchmarks; the tool itself never needs it.
constexpr const char* kGostPathVariable = "LSPENCRYPT_CIPHER_PATH";

// "portable", "avx2", "avx512".
const char* GostPathName(GostPath path);
// Leaves `path` as it is when `name` is none of the names above.
bool ParseGostPath(const char* name, GostPath& path);

bool ProcessorHasGostPath(GostPath path);
GostPath BestGostPath();

// The path a cycle runs: the one asked for, or the best the processor has when that is lower.
// A path the processor lacks is never chosen.
GostPath ChooseGostPath(GostPath requested, GostPath best);

// The path of this run, decided once: the best the processor has, capped by the variable above
// when it names a path. Any other value of the variable is ignored.
GostPath RunGostPath();
