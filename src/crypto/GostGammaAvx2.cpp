#include "crypto/GostGammaVector.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kRegisters = kAvx2GammaBlocks / kLanes;

// PSHUFB looks up 16 entries, one table for every byte of a register, so each table pair serves
// all bytes and a byte blend keeps each pair's own byte of every word.
struct Avx2Tables {
  __m256i low[4];   // table 2k for the low nibble of byte k
  __m256i high[4];  // table 2k+1, already moved to the high nibble
  __m256i byteMask[4];  // byte k of every word; the first is never needed
  __m256i nibble;
};

__attribute__((target("avx2"))) inline __m256i Round(const Avx2Tables& t, __m256i half, __m256i key) {
  const __m256i value = _mm256_add_epi32(half, key);
  const __m256i low = _mm256_and_si256(value, t.nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(value, 4), t.nibble);
  __m256i out = _mm256_or_si256(_mm256_shuffle_epi8(t.low[0], low), _mm256_shuffle_epi8(t.high[0], high));
#pragma GCC unroll 3
  for (int k = 1; k < 4; ++k) {
    const __m256i both = _mm256_or_si256(_mm256_shuffle_epi8(t.low[k], low), _mm256_shuffle_epi8(t.high[k], high));
    out = _mm256_blendv_epi8(out, both, t.byteMask[k]);
  }
  return _mm256_or_si256(_mm256_slli_epi32(out, 11), _mm256_srli_epi32(out, 21));
}

}  // namespace

__attribute__((target("avx2"))) void ApplyGammaAvx2(const GostNibbleTables& tables, const GostKey& key,
                                                    GostCounter& counter, std::uint8_t* data, std::size_t passes) {
  Avx2Tables t;
  for (int k = 0; k < 4; ++k) {
    t.low[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&tables.low[16 * k])));
    t.high[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&tables.high[16 * k])));
    t.byteMask[k] = _mm256_set1_epi32(static_cast<int>(0xFFu << (8 * k)));
  }
  t.nibble = _mm256_set1_epi8(0x0F);
  __m256i k[8];
  for (int i = 0; i < 8; ++i) k[i] = _mm256_set1_epi32(static_cast<int>(key[i]));
  std::uint32_t ahead0[kAvx2GammaBlocks];
  std::uint32_t ahead1[kAvx2GammaBlocks];
  FillLaneSteps(kAvx2GammaBlocks, kLanes, ahead0, ahead1);
  constexpr std::uint32_t kLastPlain = LastPlainCounterX1(kAvx2GammaBlocks);

  for (std::size_t pass = 0; pass < passes; ++pass, data += 8 * kAvx2GammaBlocks) {
    __m256i a[kRegisters];
    __m256i b[kRegisters];
    if (counter[1] <= kLastPlain) {
      const __m256i x0 = _mm256_set1_epi32(static_cast<int>(counter[0]));
      const __m256i x1 = _mm256_set1_epi32(static_cast<int>(counter[1]));
      for (std::size_t r = 0; r < kRegisters; ++r) {
        a[r] = _mm256_add_epi32(x0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead0 + kLanes * r)));
        b[r] = _mm256_add_epi32(x1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead1 + kLanes * r)));
      }
      counter[0] += kAvx2GammaBlocks * kCounterStepX0;
      counter[1] += kAvx2GammaBlocks * kCounterStepX1;
    } else {
      // X1 carries within this pass: its steps are taken one by one.
      std::uint32_t x0[kAvx2GammaBlocks];
      std::uint32_t x1[kAvx2GammaBlocks];
      FillCounterLanes(counter, kAvx2GammaBlocks, kLanes, x0, x1);
      for (std::size_t r = 0; r < kRegisters; ++r) {
        a[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0 + kLanes * r));
        b[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1 + kLanes * r));
      }
    }
    // Unrolled whole, so every key word and every half stays in a register.
#pragma GCC unroll 16
    for (int round = 0; round < 32; round += 2) {
      const __m256i k1 = k[GostKeyIndexForRound(round)];
      const __m256i k2 = k[GostKeyIndexForRound(round + 1)];
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) a[r] = _mm256_xor_si256(a[r], Round(t, b[r], k1));
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) b[r] = _mm256_xor_si256(b[r], Round(t, a[r], k2));
    }
    // The last round does not exchange the halves: b holds the gamma's X0, a its X1.
    for (std::size_t r = 0; r < kRegisters; ++r) {
      auto* at = reinterpret_cast<__m256i*>(data + 8 * kLanes * r);
      const __m256i first = _mm256_loadu_si256(at);
      const __m256i second = _mm256_loadu_si256(at + 1);
      _mm256_storeu_si256(at, _mm256_xor_si256(first, _mm256_unpacklo_epi32(b[r], a[r])));
      _mm256_storeu_si256(at + 1, _mm256_xor_si256(second, _mm256_unpackhi_epi32(b[r], a[r])));
    }
  }
}

#else

void ApplyGammaAvx2(const GostNibbleTables&, const GostKey&, GostCounter&, std::uint8_t*, std::size_t) {}

#endif
