// Encrypts one 64 MiB buffer with the tool's gamma and with libgcrypt's GOST28147 in ECB mode,
// then prints how many times faster the gamma is.
#include "crypto/EncryptRu.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024 * 1024;

std::vector<std::uint8_t>& Buffer() {
  static std::vector<std::uint8_t> buffer(kBufferSize, 0x5A);
  return buffer;
}

std::map<std::string, double>& Rates() {
  static std::map<std::string, double> rates;
  return rates;
}

const std::uint8_t* BenchKey() {
  static std::uint8_t key[40];
  for (int i = 0; i < 40; ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return key;
}

void CountBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}

// The bulk operation the file writer uses, with or without the vector path.
void RunGamma(benchmark::State& state, bool allowVector) {
  for (auto _ : state) {
    CSystemDrawSource draws;
    CEncryptRu cipher(DefaultTables(), draws);
    cipher.AllowVectorPath(allowVector);
    cipher.SetKey(BenchKey());
    cipher.EncryptBuffer(Buffer().data(), Buffer().size(), true);
    benchmark::ClobberMemory();
  }
  CountBytes(state);
}

void BM_GammaEncryptRu(benchmark::State& state) { RunGamma(state, true); }

void BM_GammaEncryptRuPortable(benchmark::State& state) { RunGamma(state, false); }

void BM_GammaEncryptRuByBlock(benchmark::State& state) {
  for (auto _ : state) {
    CSystemDrawSource draws;
    CEncryptRu cipher(DefaultTables(), draws);
    cipher.SetKey(BenchKey());
    std::uint8_t* data = Buffer().data();
    for (std::size_t offset = 0; offset < kBufferSize; offset += 8) cipher.EncryptBlock(data + offset, offset == 0);
    benchmark::ClobberMemory();
  }
  CountBytes(state);
}

void BM_LibgcryptEcb(benchmark::State& state) {
  gcry_check_version(nullptr);
  gcry_cipher_hd_t handle = nullptr;
  if (gcry_cipher_open(&handle, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0) != 0 ||
      gcry_cipher_setkey(handle, BenchKey(), 32) != 0) {
    state.SkipWithError("libgcrypt GOST28147 unavailable");
    return;
  }
  for (auto _ : state) {
    gcry_cipher_encrypt(handle, Buffer().data(), Buffer().size(), nullptr, 0);
    benchmark::ClobberMemory();
  }
  gcry_cipher_close(handle);
  CountBytes(state);
}

// Keeps each benchmark's median bytes per second for the closing ratio.
class CRatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && !m_sawAggregate)) {
        const auto found = run.counters.find("bytes_per_second");
        if (found != run.counters.end()) Rates()[run.run_name.function_name] = found->second;
      }
      if (run.run_type == Run::RT_Aggregate) m_sawAggregate = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  bool m_sawAggregate = false;
};

}  // namespace

BENCHMARK(BM_GammaEncryptRu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GammaEncryptRuPortable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GammaEncryptRuByBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibgcryptEcb)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double ours = Rates()["BM_GammaEncryptRu"];
  const double portable = Rates()["BM_GammaEncryptRuPortable"];
  const double single = Rates()["BM_GammaEncryptRuByBlock"];
  const double reference = Rates()["BM_LibgcryptEcb"];
  auto show = [](const char* name, double rate, const char* note) {
    if (rate > 0) std::printf("%-18s%8.1f MB/s%s\n", name, rate / 1e6, note);
  };
  std::printf("\n");
  show("gamma (bulk)", ours, "");
  show("gamma (portable)", portable, CGostCycle::HasVectorPath() ? "" : " (no vector path here)");
  show("gamma (by block)", single, "");
  show("libgcrypt ECB", reference, "");
  if (ours > 0 && reference > 0) std::printf("ratio gamma/libgcrypt: %.2fx (target 3x)\n", ours / reference);
  return 0;
}
