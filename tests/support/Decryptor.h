#pragma once

#include "coder/LoaderSettings.h"

#include <string>

// Reads an encrypted file the way the loader does: checks signature and header, rebuilds the
// effective key from the built-in key and the stored per-file bytes, and runs the gamma over the
// body one block at a time. Shares no cipher or mode code with the tool: the cycle is
// libgcrypt's (or TableCycleEncrypt for unnamed tables). False (with a reason) when the header
// is not as written.
bool DecryptFileBytes(const std::string& encrypted, const LoaderSettings& settings, std::string& plain,
                      std::string& reason);

// The 20 per-file key bytes stored in an encrypted file.
std::string StoredPerFileKey(const std::string& encrypted);
