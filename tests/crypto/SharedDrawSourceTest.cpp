// One random source serves every worker of a run, so its draws must never be handed out twice,
// whatever the threads' interleaving.
#include "crypto/EncryptRu.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"
#include "crypto/SubstitutionTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kKeysPerThread = 20000;
// What a file stores: the first half of the key block a cipher generates.
constexpr std::size_t kPerFileKeyBytes = CEncryptRu::kKeyBlockSize / 2;
using PerFileKey = std::array<std::uint8_t, kPerFileKeyBytes>;

// Two draws that land on the same bytes in a shared pool, or on bytes another thread has already
// used and wiped, give keys that repeat; 160,000 keys of over 100 random bits never repeat
// otherwise.
TEST(SystemDrawSource, EightThreadsSharingOneSourceNeverDrawTheSameKey) {
  CSystemDrawSource shared;
  const auto cycle = std::make_shared<const CGostCycle>(DefaultTables());
  std::vector<std::vector<PerFileKey>> keys(kThreads);
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each worker has a cipher of its own, as each has a coder of its own.
      CEncryptRu cipher(cycle, shared);
      std::vector<PerFileKey>& mine = keys[t];
      mine.reserve(kKeysPerThread);
      // All start at once, so that their draws overlap from the first one on.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kKeysPerThread; ++i) {
        std::uint8_t block[CEncryptRu::kKeyBlockSize];
        if (!cipher.GenerateKey(block)) {
          ++failures;
          return;
        }
        PerFileKey key;
        std::copy(block, block + kPerFileKeyBytes, key.begin());
        mine.push_back(key);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(failures.load(), 0);
  std::set<PerFileKey> distinct;
  for (const std::vector<PerFileKey>& mine : keys) distinct.insert(mine.begin(), mine.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads) * kKeysPerThread);
}

}  // namespace
