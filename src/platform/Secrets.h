#pragma once
// Keeping the loader's key out of places it could leak from: core files, other processes that
// read this one's memory, and memory given back. The environment is scrubbed apart from these
// (see ScrubEnvironmentVariable), where it is read.

#include <cstddef>

// From here on the process leaves no core file and other processes of the same user cannot read
// its memory.
void KeepMemoryPrivate();

// Overwrites the bytes in a way the compiler cannot leave out.
void WipeMemory(void* data, std::size_t size);
