#pragma once
// The hidden names the tool's temporary files take on every system,
// ".lspencrypt-<process id>-<number>-<attempt>.tmp", read back to find the process that made one.

#include <cstdint>
#include <string>

// The process id in such a name; false for a name of any other form.
bool ProcessOfTemporaryName(const std::string& name, std::uint32_t& process);
