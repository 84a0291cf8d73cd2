// Encrypts one 64 MiB buffer with the tool's gamma along every path this processor has, and with
// libgcrypt's GOST28147 in ECB mode, then prints each path's rate and how many times faster it
// is than libgcrypt in the same run. Rates are bytes per second of processor time: each run is
// one thread, so that is the rate of one core, and it holds on a machine busy with other work,
// where wall time would count the time others had the core.
#include "crypto/EncryptRu.h"
#include "crypto/GostPath.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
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

// The bulk operation the file writer uses, along one path. The cycle, and with it the prepared
// tables, is made once, as a run makes it once.
void RunGamma(benchmark::State& state, GostPath path) {
  const auto cycle = std::make_shared<const CGostCycle>(DefaultTables(), path);
  for (auto _ : state) {
    CSystemDrawSource draws;
    CEncryptRu cipher(cycle, draws);
    cipher.SetKey(BenchKey());
    cipher.EncryptBuffer(Buffer().data(), Buffer().size(), true);
    benchmark::ClobberMemory();
  }
  CountBytes(state);
}

void RunLibgcryptEcb(benchmark::State& state) {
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

std::string BenchmarkName(GostPath path) { return std::string("BM_Gamma/") + GostPathName(path); }
const char* const kLibgcryptName = "BM_LibgcryptEcb";

// Keeps each benchmark's median bytes per second (the only run without repetitions) for the
// closing lines.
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

// The rates the gamma is held to, in MB/s: three times the AVX2 path as it was before it
// prepared its tables once, and the AVX2 path itself about a third faster.
double TargetRate(GostPath path) {
  switch (path) {
    case GostPath::kPortable:
      return 0;
    case GostPath::kAvx2:
      return 650;
    case GostPath::kAvx512:
      return 1500;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (GostPath path : kAllGostPaths) {
    if (!ProcessorHasGostPath(path)) continue;
    benchmark::RegisterBenchmark(BenchmarkName(path).c_str(), RunGamma, path)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark(kLibgcryptName, RunLibgcryptEcb)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average before the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double reference = Rates()[kLibgcryptName];
  std::printf("\n");
  if (reference > 0) std::printf("%-18s%8.1f MB/s\n", "libgcrypt ECB", reference / 1e6);
  for (GostPath path : kAllGostPaths) {
    const std::string label = std::string("gamma ") + GostPathName(path);
    if (!ProcessorHasGostPath(path)) {
      std::printf("%-18s not on this processor\n", label.c_str());
      continue;
    }
    const double rate = Rates()[BenchmarkName(path)];
    if (rate <= 0) continue;
    std::printf("%-18s%8.1f MB/s", label.c_str(), rate / 1e6);
    if (reference > 0) std::printf("  %5.2fx libgcrypt", rate / reference);
    if (TargetRate(path) > 0)
      std::printf("  target %.0f MB/s: %s", TargetRate(path), rate / 1e6 >= TargetRate(path) ? "met" : "NOT met");
    std::printf("\n");
  }
  std::printf("this run's path: %s (%s caps it)\n", GostPathName(RunGostPath()), kGostPathVariable);
  return 0;
}
