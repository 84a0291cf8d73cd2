#pragma once

#include <cstddef>
#include <cstdint>

// A block cipher as the encrypted file writer uses it: numbers for the file header, 40-byte key
// blocks, and a keystream applied 8 bytes at a time.
class CEncryptInterface {
 public:
  virtual ~CEncryptInterface() = default;
  virtual int GetAlgorithm() = 0;
  virtual int GetMode() = 0;
  virtual int GetKeySize() = 0;
  // A new cipher has no key of its own: SetKey comes before the first block.
  virtual bool SetKey(const std::uint8_t* keyBlock) = 0;
  // Fills a key block from the cipher's draw source; the cipher's own key stays as it is.
  virtual bool GenerateKey(std::uint8_t* keyBlock) = 0;
  // Applies the keystream to consecutive 8-byte blocks of `data`; a last block shorter than 8
  // bytes is combined with the start of its keystream block. `first` is true for the first
  // buffer of a stream only; a stream continues across calls whose sizes are whole blocks.
  virtual void EncryptBuffer(std::uint8_t* data, std::size_t size, bool first) = 0;
};
