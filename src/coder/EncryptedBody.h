#pragma once

#include "coder/FileFormat.h"
#include "coder/LoaderSettings.h"
#include "crypto/GostCycle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CEncryptRu;

// Reads an encrypted file's body back with the loader's settings, as the loader does: the key
// block is bytes 0..19 of the built-in key and the file's 20 per-file key bytes. The gamma is its
// own inverse, so the same call also encrypts a source the way that file's key would.
class CEncryptedBody {
 public:
  // `cycle` may be shared, as a run shares it; without it one is built from the settings.
  explicit CEncryptedBody(const LoaderSettings& settings, std::shared_ptr<const CGostCycle> cycle = nullptr);
  CEncryptedBody(const CEncryptedBody&) = delete;
  CEncryptedBody& operator=(const CEncryptedBody&) = delete;
  ~CEncryptedBody();

  // Takes the file's first `size` bytes: true when they hold a header this format writes
  // (FileFormat::kBodyOffset bytes at least), ready for the body's first byte.
  bool Start(const std::uint8_t* start, std::size_t size);
  // Decrypts the next `size` bytes of the body in place; every piece but the last holds whole
  // 8-byte blocks.
  void Apply(std::uint8_t* data, std::size_t size);

 private:
  std::array<std::uint8_t, 20> m_keyStart{};
  std::shared_ptr<const CGostCycle> m_cycle;
  std::unique_ptr<CEncryptRu> m_cipher;
  bool m_first = true;
};
