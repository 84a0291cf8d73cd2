#pragma once

#include "crypto/GostCycle.h"

#include <cstddef>
#include <cstdint>

// The vector path of the basic cycle: AVX2 on x86 processors that have it, decided at run time.
// Elsewhere it is never available and the portable path does all the work.
constexpr std::size_t kGostVectorBlocks = 32;
bool GostVectorPathAvailable();
// `count` is a multiple of kGostVectorBlocks.
void GostEncryptVector(const SubstitutionTables& tables, const GostKey& key, std::uint32_t* x0, std::uint32_t* x1,
                       std::size_t count);
