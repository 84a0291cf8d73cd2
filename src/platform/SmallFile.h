#pragma once
// Reading a small settings file, such as the key file, whole.

#include "platform/Result.h"

#include <cstddef>
#include <string>

struct SmallFile {
  std::string content;
  bool othersMayRead = false;  // anyone but its owner may read it
};

// Reads a regular file of at most `limit` bytes (one byte more shows that it is longer). The
// error is an errno value, or FileError::kNotRegular for a FIFO, socket or device, which could
// block or never end.
Result<SmallFile> LoadSmallFile(const char* path, std::size_t limit);
