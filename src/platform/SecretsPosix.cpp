#include "platform/Secrets.h"

#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>

void KeepMemoryPrivate() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void ScrubEnvironmentVariable(const char* name) {
  if (char* value = std::getenv(name)) WipeMemory(value, std::strlen(value));
  ::unsetenv(name);
}

void WipeMemory(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}
