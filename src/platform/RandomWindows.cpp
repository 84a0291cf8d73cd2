/*
 * Fills a buffer from the system-preferred generator in chunks of at most 1048576 bytes, which
 * keeps each length within ULONG.
 */
#include "platform/Random.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

bool FillRandom(std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1 << 20));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, buffer, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    buffer += chunk;
    size -= chunk;
  }
  return true;
}
