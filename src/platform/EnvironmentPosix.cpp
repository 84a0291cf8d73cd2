/*
 * Values are read in place, without copies.
 */
#include "platform/Environment.h"
#include "platform/Secrets.h"

#include <cstdlib>
#include <cstring>

const char* GetEnvironmentValue(const char* name) { return std::getenv(name); }

void ScrubEnvironmentVariable(const char* name) {
  // Wiped first, since unsetenv drops the entry without clearing its bytes.
  if (char* value = std::getenv(name)) WipeMemory(value, std::strlen(value));
  ::unsetenv(name);
}
