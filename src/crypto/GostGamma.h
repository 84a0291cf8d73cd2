#pragma once

#include "crypto/GostCounter.h"
#include "crypto/GostCycle.h"

#include <cstddef>
#include <cstdint>

// Gamma mode over `size` bytes of `data`, in place, along the cycle's path: for each 8-byte
// block the counter takes one step and the block is combined with the cycle's encryption of
// it. A last block shorter than 8 bytes is combined with the start of its gamma. Every path
// gives the same bytes.
void ApplyGamma(const CGostCycle& cycle, const GostKey& key, GostCounter& counter, std::uint8_t* data,
                std::size_t size);
