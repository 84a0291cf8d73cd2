/*
 * Clears the process's dumpable flag and zeroes memory through a volatile pointer, so the writes
 * stay.
 */
#include "platform/Secrets.h"

#include <sys/prctl.h>

void KeepMemoryPrivate() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void WipeMemory(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}
