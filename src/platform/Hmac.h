#pragma once
// HMAC-SHA-256 from the system's cryptographic library (libgcrypt on POSIX, CNG on Windows):
// a message authentication code is nothing to write by hand.

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr std::size_t kHmacSha256Size = 32;

// One message at a time: Start with a key, Add its bytes in any number of pieces, Finish.
class CHmacSha256 {
 public:
  CHmacSha256();
  CHmacSha256(const CHmacSha256&) = delete;
  CHmacSha256& operator=(const CHmacSha256&) = delete;
  // Leaves nothing of the key behind.
  ~CHmacSha256();

  // Starts a message under `key` (any length; an earlier message is dropped). False when the
  // library refused, which later calls then report too.
  bool Start(const std::uint8_t* key, std::size_t size);
  bool Add(const void* data, std::size_t size);
  // The tag of every byte added since Start. A new message needs a new Start.
  bool Finish(std::uint8_t (&tag)[kHmacSha256Size]);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
