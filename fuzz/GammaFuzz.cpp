// The gamma along every path this processor has, on keys, tables, counters, lengths and call
// boundaries taken from the input, against the portable path: every path gives the same bytes.
#include "FuzzCheck.h"
#include "crypto/EncryptRu.h"
#include "crypto/GostPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Reads the input front to back; past its end every byte is zero.
class CInputBytes {
 public:
  CInputBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t Next() { return m_next < m_size ? m_data[m_next++] : 0; }
  std::uint32_t Next32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Next()) << (8 * i);
    return value;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_next = 0;
};

// Each table a permutation of 0..15, shuffled by input bytes.
SubstitutionTables Tables(CInputBytes& input) {
  SubstitutionTables tables;
  for (auto& table : tables) {
    std::iota(table.begin(), table.end(), std::uint8_t{0});
    for (std::size_t i = table.size() - 1; i > 0; --i) std::swap(table[i], table[input.Next() % (i + 1)]);
  }
  return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CInputBytes input(data, size);
  const SubstitutionTables tables = Tables(input);
  std::uint8_t keyBlock[40];
  for (std::uint8_t& byte : keyBlock) byte = input.Next();
  // Mostly the counter starts from the stored words (first is false), often within a few steps
  // of X1's carry and its 0xFEFEFEFC boundary, so a carry falls inside a pass.
  const std::uint8_t mode = input.Next();
  const bool first = (mode & 1) != 0;
  if ((mode & 6) != 0) {
    const std::uint32_t x1 = 0xFEFEFEFCu + (input.Next() % 5) - 2 - (input.Next() % 70) * kCounterStepX1;
    for (int i = 0; i < 4; ++i) keyBlock[36 + i] = static_cast<std::uint8_t>(x1 >> (8 * i));
  }
  // Up to 2047 bytes, cut into calls of whole blocks and a last call of any length.
  const std::size_t length = (input.Next() | input.Next() << 8) % 2048;
  std::vector<std::size_t> calls;
  for (std::size_t left = length; left > 0;) {
    const std::size_t call = std::min<std::size_t>(left, 8 * (input.Next() % 40));
    if (call == 0 || call == left) break;
    calls.push_back(call);
    left -= call;
  }
  std::vector<std::uint8_t> plain(length);
  for (std::uint8_t& byte : plain) byte = input.Next();

  std::vector<std::uint8_t> expected;
  CSystemDrawSource draws;
  for (GostPath path : kAllGostPaths) {
    if (!ProcessorHasGostPath(path)) continue;
    CEncryptRu cipher(std::make_shared<const CGostCycle>(tables, path), draws);
    cipher.SetKey(keyBlock);
    std::vector<std::uint8_t> bytes = plain;
    std::size_t offset = 0;
    for (std::size_t call : calls) {
      cipher.EncryptBuffer(bytes.data() + offset, call, first && offset == 0);
      offset += call;
    }
    cipher.EncryptBuffer(bytes.data() + offset, bytes.size() - offset, first && offset == 0);
    if (path == GostPath::kPortable) {
      expected = bytes;
    } else {
      FUZZ_CHECK(bytes == expected);
    }
  }
  return 0;
}
