#include "crypto/GostGamma.h"

#include "crypto/ByteOrder.h"
#include "crypto/GostGammaVector.h"

#include <algorithm>
#include <cstring>

namespace {

void ApplyGammaPortable(const CGostCycle& cycle, const GostKey& key, GostCounter& counter, std::uint8_t* data,
                        std::size_t size) {
  constexpr std::size_t kLanes = CGostCycle::kLanes;
  for (std::size_t offset = 0; offset < size;) {
    std::uint32_t g0[kLanes];
    std::uint32_t g1[kLanes];
    const std::size_t blocks = std::min(kLanes, (size - offset + 7) / 8);
    for (std::size_t i = 0; i < blocks; ++i) {
      counter[0] = StepCounterX0(counter[0]);
      counter[1] = StepCounterX1(counter[1]);
      g0[i] = counter[0];
      g1[i] = counter[1];
    }
    if (blocks == kLanes) {
      cycle.EncryptLanes(key, g0, g1);
    } else {
      for (std::size_t i = 0; i < blocks; ++i) cycle.Encrypt(key, g0[i], g1[i]);
    }
    for (std::size_t i = 0; i < blocks; ++i, offset += 8) {
      if (size - offset >= 8) {
        Store32(data + offset, Load32(data + offset) ^ g0[i]);
        Store32(data + offset + 4, Load32(data + offset + 4) ^ g1[i]);
        continue;
      }
      // A last block shorter than 8 bytes uses the start of its gamma.
      std::uint8_t gamma[8];
      Store32(gamma, g0[i]);
      Store32(gamma + 4, g1[i]);
      for (std::size_t j = 0; offset + j < size; ++j) data[offset + j] ^= gamma[j];
    }
  }
}

using VectorGamma = void (*)(const GostNibbleTables&, const GostKey&, GostCounter&, std::uint8_t*, std::size_t);

void ApplyGammaVector(VectorGamma gamma, std::size_t blocksPerPass, const CGostCycle& cycle, const GostKey& key,
                      GostCounter& counter, std::uint8_t* data, std::size_t size) {
  const std::size_t passBytes = 8 * blocksPerPass;
  const std::size_t passes = size / passBytes;
  gamma(cycle.NibbleTables(), key, counter, data, passes);
  const std::size_t done = passes * passBytes;
  if (done == size) return;
  // The rest goes through one more pass over a copy; the counter moves on only by the blocks
  // the rest holds.
  std::uint8_t rest[8 * std::max(kAvx2GammaBlocks, kAvx512GammaBlocks)] = {};
  std::memcpy(rest, data + done, size - done);
  GostCounter scratch = counter;
  gamma(cycle.NibbleTables(), key, scratch, rest, 1);
  std::memcpy(data + done, rest, size - done);
  for (std::size_t block = 0; block < (size - done + 7) / 8; ++block) {
    counter[0] = StepCounterX0(counter[0]);
    counter[1] = StepCounterX1(counter[1]);
  }
}

}  // namespace

void ApplyGamma(const CGostCycle& cycle, const GostKey& key, GostCounter& counter, std::uint8_t* data,
                std::size_t size) {
  switch (cycle.Path()) {
    case GostPath::kPortable:
      ApplyGammaPortable(cycle, key, counter, data, size);
      return;
    case GostPath::kAvx2:
      ApplyGammaVector(ApplyGammaAvx2, kAvx2GammaBlocks, cycle, key, counter, data, size);
      return;
    case GostPath::kAvx512:
      ApplyGammaVector(ApplyGammaAvx512, kAvx512GammaBlocks, cycle, key, counter, data, size);
      return;
  }
}
