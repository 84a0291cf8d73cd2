#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// A source of draws from 0 to 32767 (15 bits). The key words rely on that range: two draws
// make one word without overlapping.
class CDrawSource {
 public:
  virtual ~CDrawSource() = default;
  virtual bool Draw(std::uint16_t& value) = 0;
  // Asked for before a new key; sources that need no seeding ignore it.
  virtual void Reseed() {}
};

// Draws from the operating system's cryptographic random source, so that files encrypted in
// the same second get different per-file keys. It needs no seed and ignores Reseed. One source
// may serve several threads at once: every draw is taken under a lock, so no two draws, and so
// no two keys, are ever made of the same random bytes.
class CSystemDrawSource final : public CDrawSource {
 public:
  CSystemDrawSource() = default;
  CSystemDrawSource(const CSystemDrawSource&) = delete;
  CSystemDrawSource& operator=(const CSystemDrawSource&) = delete;
  ~CSystemDrawSource() override;
  bool Draw(std::uint16_t& value) override;

 private:
  std::mutex m_lock;
  // Refilled from the operating system when used up.
  std::uint8_t m_pool[4096] = {};
  std::size_t m_next = sizeof m_pool;
};
