#include "crypto/GostGammaVector.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined register, which
// its own uninitialized-value check then reports wherever they are inlined.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

constexpr std::size_t kLanes = 16;
constexpr std::size_t kRegisters = kAvx512GammaBlocks / kLanes;

struct Avx512Tables {
  __m512i low;
  __m512i high;
  __m512i nibble;
  // 0x00, 0x10, 0x20, 0x30: the row of each byte of a word in the tables above.
  __m512i row;
};

// One round function over sixteen words: add the key word, substitute every nibble with one
// byte permute per nibble half (VPERMB looks up 64 entries, the byte's place in its word
// choosing the table), rotate left by 11.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Round(const Avx512Tables& t, __m512i half,
                                                                            __m512i key) {
  // The truth table of (x & nibble) | row for VPTERNLOGD.
  constexpr int kAndOr = 0xEA;
  const __m512i value = _mm512_add_epi32(half, key);
  const __m512i lowIndex = _mm512_ternarylogic_epi32(value, t.nibble, t.row, kAndOr);
  const __m512i highIndex = _mm512_ternarylogic_epi32(_mm512_srli_epi32(value, 4), t.nibble, t.row, kAndOr);
  const __m512i out =
      _mm512_or_si512(_mm512_permutexvar_epi8(lowIndex, t.low), _mm512_permutexvar_epi8(highIndex, t.high));
  return _mm512_rol_epi32(out, 11);
}

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ApplyGammaAvx512(const GostNibbleTables& tables,
                                                                            const GostKey& key, GostCounter& counter,
                                                                            std::uint8_t* data, std::size_t passes) {
  Avx512Tables t;
  t.low = _mm512_loadu_si512(tables.low.data());
  t.high = _mm512_loadu_si512(tables.high.data());
  t.nibble = _mm512_set1_epi8(0x0F);
  t.row = _mm512_set1_epi32(0x30201000);
  __m512i k[8];
  for (int i = 0; i < 8; ++i) k[i] = _mm512_set1_epi32(static_cast<int>(key[i]));
  std::uint32_t ahead0[kAvx512GammaBlocks];
  std::uint32_t ahead1[kAvx512GammaBlocks];
  FillLaneSteps(kAvx512GammaBlocks, kLanes, ahead0, ahead1);
  constexpr std::uint32_t kLastPlain = LastPlainCounterX1(kAvx512GammaBlocks);

  for (std::size_t pass = 0; pass < passes; ++pass, data += 8 * kAvx512GammaBlocks) {
    __m512i a[kRegisters];
    __m512i b[kRegisters];
    if (counter[1] <= kLastPlain) {
      const __m512i x0 = _mm512_set1_epi32(static_cast<int>(counter[0]));
      const __m512i x1 = _mm512_set1_epi32(static_cast<int>(counter[1]));
      for (std::size_t r = 0; r < kRegisters; ++r) {
        a[r] = _mm512_add_epi32(x0, _mm512_loadu_si512(ahead0 + kLanes * r));
        b[r] = _mm512_add_epi32(x1, _mm512_loadu_si512(ahead1 + kLanes * r));
      }
      counter[0] += kAvx512GammaBlocks * kCounterStepX0;
      counter[1] += kAvx512GammaBlocks * kCounterStepX1;
    } else {
      // X1 carries within this pass: its steps are taken one by one.
      std::uint32_t x0[kAvx512GammaBlocks];
      std::uint32_t x1[kAvx512GammaBlocks];
      FillCounterLanes(counter, kAvx512GammaBlocks, kLanes, x0, x1);
      for (std::size_t r = 0; r < kRegisters; ++r) {
        a[r] = _mm512_loadu_si512(x0 + kLanes * r);
        b[r] = _mm512_loadu_si512(x1 + kLanes * r);
      }
    }
    // Unrolled whole, so every key word and every half stays in a register.
#pragma GCC unroll 16
    for (int round = 0; round < 32; round += 2) {
      const __m512i k1 = k[GostKeyIndexForRound(round)];
      const __m512i k2 = k[GostKeyIndexForRound(round + 1)];
#pragma GCC unroll 8
      for (std::size_t r = 0; r < kRegisters; ++r) a[r] = _mm512_xor_si512(a[r], Round(t, b[r], k1));
#pragma GCC unroll 8
      for (std::size_t r = 0; r < kRegisters; ++r) b[r] = _mm512_xor_si512(b[r], Round(t, a[r], k2));
    }
    // The last round does not exchange the halves: b holds the gamma's X0, a its X1.
    for (std::size_t r = 0; r < kRegisters; ++r) {
      std::uint8_t* at = data + 8 * kLanes * r;
      const __m512i first = _mm512_loadu_si512(at);
      const __m512i second = _mm512_loadu_si512(at + 64);
      _mm512_storeu_si512(at, _mm512_xor_si512(first, _mm512_unpacklo_epi32(b[r], a[r])));
      _mm512_storeu_si512(at + 64, _mm512_xor_si512(second, _mm512_unpackhi_epi32(b[r], a[r])));
    }
  }
}

#else

void ApplyGammaAvx512(const GostNibbleTables&, const GostKey&, GostCounter&, std::uint8_t*, std::size_t) {}

#endif
