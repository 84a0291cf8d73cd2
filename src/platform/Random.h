#pragma once
// The random source the per-file keys are drawn from.

#include <cstddef>
#include <cstdint>

// Fills the buffer from the operating system's cryptographic random source.
bool FillRandom(std::uint8_t* buffer, std::size_t size);
