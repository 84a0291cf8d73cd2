#include "crypto/GostCycleVector.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

namespace {

// One round over eight words: add the key word, substitute each nibble with PSHUFB (one
// 16-entry table per nibble position, each result kept only in its own byte), rotate by 11.
struct VectorTables {
  __m256i low[4];   // table 2k for the low nibble of byte k
  __m256i high[4];  // table 2k+1, already shifted to the high nibble
  __m256i byteMask[4];
  __m256i nibbleMask;
};

__attribute__((target("avx2"))) inline __m256i Substitute(const VectorTables& t, __m256i value) {
  const __m256i low = _mm256_and_si256(value, t.nibbleMask);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(value, 4), t.nibbleMask);
  __m256i part[4];
  for (int k = 0; k < 4; ++k) {
    const __m256i both = _mm256_or_si256(_mm256_shuffle_epi8(t.low[k], low), _mm256_shuffle_epi8(t.high[k], high));
    part[k] = _mm256_and_si256(both, t.byteMask[k]);
  }
  const __m256i out = _mm256_or_si256(_mm256_or_si256(part[0], part[1]), _mm256_or_si256(part[2], part[3]));
  return _mm256_or_si256(_mm256_slli_epi32(out, 11), _mm256_srli_epi32(out, 21));
}

__attribute__((target("avx2"))) void EncryptAvx2(const SubstitutionTables& tables, const GostKey& key,
                                                 std::uint32_t* x0, std::uint32_t* x1, std::size_t count) {
  VectorTables t;
  for (int k = 0; k < 4; ++k) {
    alignas(32) std::uint8_t low[32];
    alignas(32) std::uint8_t high[32];
    for (int i = 0; i < 32; ++i) {
      low[i] = tables[2 * k][i % 16];
      high[i] = static_cast<std::uint8_t>(tables[2 * k + 1][i % 16] << 4);
    }
    t.low[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
    t.high[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
    t.byteMask[k] = _mm256_set1_epi32(static_cast<int>(0xFFu << (8 * k)));
  }
  t.nibbleMask = _mm256_set1_epi8(0x0F);

  constexpr int kRegisters = kGostVectorBlocks / 8;
  for (std::size_t done = 0; done < count; done += kGostVectorBlocks) {
    __m256i a[kRegisters];
    __m256i b[kRegisters];
    for (int r = 0; r < kRegisters; ++r) {
      a[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0 + done + 8 * r));
      b[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1 + done + 8 * r));
    }
    for (int round = 0; round < 32; round += 2) {
      const __m256i k1 = _mm256_set1_epi32(static_cast<int>(key[GostKeyIndexForRound(round)]));
      const __m256i k2 = _mm256_set1_epi32(static_cast<int>(key[GostKeyIndexForRound(round + 1)]));
      for (int r = 0; r < kRegisters; ++r) a[r] = _mm256_xor_si256(a[r], Substitute(t, _mm256_add_epi32(b[r], k1)));
      for (int r = 0; r < kRegisters; ++r) b[r] = _mm256_xor_si256(b[r], Substitute(t, _mm256_add_epi32(a[r], k2)));
    }
    // The last round does not exchange the halves.
    for (int r = 0; r < kRegisters; ++r) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(x0 + done + 8 * r), b[r]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(x1 + done + 8 * r), a[r]);
    }
  }
}

}  // namespace

bool GostVectorPathAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void GostEncryptVector(const SubstitutionTables& tables, const GostKey& key, std::uint32_t* x0, std::uint32_t* x1,
                       std::size_t count) {
  if (count > 0) EncryptAvx2(tables, key, x0, x1, count);
}

#else

bool GostVectorPathAvailable() { return false; }

void GostEncryptVector(const SubstitutionTables&, const GostKey&, std::uint32_t*, std::uint32_t*, std::size_t) {}

#endif
