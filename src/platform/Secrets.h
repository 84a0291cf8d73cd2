#pragma once
// Keeping the loader's key out of places it could leak from: core files, the environment that
// child processes and /proc/<pid>/environ show, and memory given back.

#include <cstddef>

// From here on the process leaves no core file and other processes of the same user cannot read
// its memory.
void KeepMemoryPrivate();

// Overwrites the variable's value where the environment holds it and removes the variable.
void ScrubEnvironmentVariable(const char* name);

// Overwrites the bytes in a way the compiler cannot leave out.
void WipeMemory(void* data, std::size_t size);
