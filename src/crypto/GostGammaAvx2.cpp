#include "crypto/GostGammaVector.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kRegisters = kAvx2GammaBlocks / kLanes;
// Blocks whose bytes the rounds keep in one set of four registers.
constexpr std::size_t kGroupBlocks = 32;
constexpr std::size_t kGroups = kAvx2GammaBlocks / kGroupBlocks;

// PSHUFB looks up 16 entries and uses one table for every byte of a register. So the rounds keep
// byte k of one half of 32 blocks in register k: each register then needs only byte k's tables,
// and the rotation left by 11 becomes a choice of register plus tables whose entries are already
// shifted (GostNibbleTables::toNext and the rest). The key's addition carries from register to
// register by compares. AVX2 compares bytes only as signed numbers, so every byte is held plus
// 0x80: then the signed compare answers the unsigned question of a carry, the low nibble is
// unchanged and the high nibble has bit 3 flipped, which the tables allow for.
struct SlicedHalf {
  __m256i byte[4];
};

struct Avx2Tables {
  __m256i toNext[4];
  __m256i highToNext[4];
  __m256i highToSecond[4];
};

// A key word broadcast byte by byte, and its bytes 0..2 plus 0x80 for the compares.
struct KeyBytes {
  __m256i add[4];
  __m256i biased[3];
};

// One round: out ^= the round function of in, both held byte by byte plus 0x80.
__attribute__((target("avx2"))) inline void Round(const Avx2Tables& t, const KeyBytes& key, const SlicedHalf& in,
                                                  SlicedHalf& out) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i allOnes = _mm256_set1_epi8(0x7F);  // 0xFF plus 0x80
  __m256i sum[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) sum[k] = _mm256_add_epi8(in.byte[k], key.add[k]);
  // A byte carries out when its sum wrapped below the key's byte, or when it was all ones and a
  // carry came in. The masks are -1 where a carry goes into the next byte.
  const __m256i carry1 = _mm256_cmpgt_epi8(key.biased[0], sum[0]);
  const __m256i carry2 = _mm256_or_si256(_mm256_cmpgt_epi8(key.biased[1], sum[1]),
                                         _mm256_and_si256(_mm256_cmpeq_epi8(sum[1], allOnes), carry1));
  const __m256i carry3 = _mm256_or_si256(_mm256_cmpgt_epi8(key.biased[2], sum[2]),
                                         _mm256_and_si256(_mm256_cmpeq_epi8(sum[2], allOnes), carry2));
  sum[1] = _mm256_sub_epi8(sum[1], carry1);
  sum[2] = _mm256_sub_epi8(sum[2], carry2);
  sum[3] = _mm256_sub_epi8(sum[3], carry3);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const __m256i low = _mm256_and_si256(sum[k], nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(sum[k], 4), nibble);
    __m256i& next = out.byte[(k + 1) % 4];
    __m256i& second = out.byte[(k + 2) % 4];
    next = _mm256_xor_si256(next, _mm256_xor_si256(_mm256_shuffle_epi8(t.toNext[k], low),
                                                   _mm256_shuffle_epi8(t.highToNext[k], high)));
    second = _mm256_xor_si256(second, _mm256_shuffle_epi8(t.highToSecond[k], high));
  }
}

// Gathers byte k of the four words in each 128-bit half into word k of that half; applied again
// it puts them back.
__attribute__((target("avx2"))) inline __m256i GatherBytes(__m256i words) {
  const __m256i order =
      _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3,
                       7, 11, 15);
  return _mm256_shuffle_epi8(words, order);
}

// Exchanges words i of register j and j of register i in each 128-bit half; its own inverse.
__attribute__((target("avx2"))) inline void Transpose(__m256i r[4]) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
  const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
  const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  r[0] = _mm256_unpacklo_epi64(t0, t2);
  r[1] = _mm256_unpackhi_epi64(t0, t2);
  r[2] = _mm256_unpacklo_epi64(t1, t3);
  r[3] = _mm256_unpackhi_epi64(t1, t3);
}

__attribute__((target("avx2"))) inline SlicedHalf ToBytes(const __m256i* words) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  __m256i r[4];
  for (int i = 0; i < 4; ++i) r[i] = GatherBytes(words[i]);
  Transpose(r);
  SlicedHalf half;
  for (int k = 0; k < 4; ++k) half.byte[k] = _mm256_xor_si256(r[k], bias);
  return half;
}

__attribute__((target("avx2"))) inline void ToWords(const SlicedHalf& half, __m256i* words) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  __m256i r[4];
  for (int k = 0; k < 4; ++k) r[k] = _mm256_xor_si256(half.byte[k], bias);
  Transpose(r);
  for (int i = 0; i < 4; ++i) words[i] = GatherBytes(r[i]);
}

__attribute__((target("avx2"))) inline __m256i BroadcastRow(const std::array<std::uint8_t, 64>& table, int row) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[16 * row])));
}

}  // namespace

__attribute__((target("avx2"))) void ApplyGammaAvx2(const GostNibbleTables& tables, const GostKey& key,
                                                    GostCounter& counter, std::uint8_t* data, std::size_t passes) {
  Avx2Tables t;
  for (int k = 0; k < 4; ++k) {
    t.toNext[k] = BroadcastRow(tables.toNext, k);
    t.highToNext[k] = BroadcastRow(tables.highToNext, k);
    t.highToSecond[k] = BroadcastRow(tables.highToSecond, k);
  }
  KeyBytes keys[8];
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) {
      const auto byte = static_cast<std::uint8_t>(key[i] >> (8 * k));
      keys[i].add[k] = _mm256_set1_epi8(static_cast<char>(byte));
      if (k < 3) keys[i].biased[k] = _mm256_set1_epi8(static_cast<char>(byte ^ 0x80));
    }
  }
  std::uint32_t ahead0[kAvx2GammaBlocks];
  std::uint32_t ahead1[kAvx2GammaBlocks];
  FillLaneSteps(kAvx2GammaBlocks, kLanes, ahead0, ahead1);
  constexpr std::uint32_t kLastPlain = LastPlainCounterX1(kAvx2GammaBlocks);

  for (std::size_t pass = 0; pass < passes; ++pass, data += 8 * kAvx2GammaBlocks) {
    __m256i x0[kRegisters];
    __m256i x1[kRegisters];
    if (counter[1] <= kLastPlain) {
      const __m256i start0 = _mm256_set1_epi32(static_cast<int>(counter[0]));
      const __m256i start1 = _mm256_set1_epi32(static_cast<int>(counter[1]));
      for (std::size_t r = 0; r < kRegisters; ++r) {
        x0[r] = _mm256_add_epi32(start0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead0 + kLanes * r)));
        x1[r] = _mm256_add_epi32(start1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead1 + kLanes * r)));
      }
      counter[0] += kAvx2GammaBlocks * kCounterStepX0;
      counter[1] += kAvx2GammaBlocks * kCounterStepX1;
    } else {
      // X1 carries within this pass: its steps are taken one by one.
      std::uint32_t steps0[kAvx2GammaBlocks];
      std::uint32_t steps1[kAvx2GammaBlocks];
      FillCounterLanes(counter, kAvx2GammaBlocks, kLanes, steps0, steps1);
      for (std::size_t r = 0; r < kRegisters; ++r) {
        x0[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps0 + kLanes * r));
        x1[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps1 + kLanes * r));
      }
    }
    SlicedHalf a[kGroups];
    SlicedHalf b[kGroups];
    for (std::size_t g = 0; g < kGroups; ++g) {
      a[g] = ToBytes(x0 + 4 * g);
      b[g] = ToBytes(x1 + 4 * g);
    }
    // A round pair per step, not the whole pass: unrolled whole, the pass no longer fits the
    // processor's cache of decoded instructions and ran at 60 % of this speed. Three groups
    // in flight hide the carries' chain of dependent instructions (one group ran at 63 %, two
    // at 92 %, four at 96 %).
#pragma GCC unroll 1
    for (int round = 0; round < 32; round += 2) {
      const KeyBytes& k1 = keys[GostKeyIndexForRound(round)];
      const KeyBytes& k2 = keys[GostKeyIndexForRound(round + 1)];
#pragma GCC unroll 4
      for (std::size_t g = 0; g < kGroups; ++g) Round(t, k1, b[g], a[g]);
#pragma GCC unroll 4
      for (std::size_t g = 0; g < kGroups; ++g) Round(t, k2, a[g], b[g]);
    }
    // The last round does not exchange the halves: b holds the gamma's X0, a its X1.
    for (std::size_t g = 0; g < kGroups; ++g) {
      ToWords(b[g], x0 + 4 * g);
      ToWords(a[g], x1 + 4 * g);
    }
    for (std::size_t r = 0; r < kRegisters; ++r) {
      auto* at = reinterpret_cast<__m256i*>(data + 8 * kLanes * r);
      const __m256i first = _mm256_loadu_si256(at);
      const __m256i second = _mm256_loadu_si256(at + 1);
      _mm256_storeu_si256(at, _mm256_xor_si256(first, _mm256_unpacklo_epi32(x0[r], x1[r])));
      _mm256_storeu_si256(at + 1, _mm256_xor_si256(second, _mm256_unpackhi_epi32(x0[r], x1[r])));
    }
  }
}

#else

void ApplyGammaAvx2(const GostNibbleTables&, const GostKey&, GostCounter&, std::uint8_t*, std::size_t) {}

#endif
