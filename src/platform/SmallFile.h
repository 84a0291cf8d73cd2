#pragma once
// Reading a small settings file, such as the key file, whole.

#include <cstddef>
#include <string>

// Reads a regular file of at most `limit` bytes (one byte more shows that it is longer) and tells
// whether anyone but its owner may read it. 0, or the error: an errno value, or
// FileError::kNotRegular for a FIFO, socket or device, which could block or never end.
int LoadSmallFile(const char* path, std::size_t limit, std::string& content, bool& othersMayRead);
