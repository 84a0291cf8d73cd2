/*
 * Fills a buffer through getrandom, continuing after short results and signals; on false it may be
 * partly filled.
 */
#include "platform/Random.h"

#include <cerrno>
#include <sys/random.h>

bool FillRandom(std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::getrandom(buffer, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}
