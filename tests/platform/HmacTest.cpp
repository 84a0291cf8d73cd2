#include "platform/Hmac.h"

#include "support/Rfc4231Cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Starts `hmac` with the case's key and adds its data in pieces of at most `piece` bytes.
std::string TagHex(CHmacSha256& hmac, const Rfc4231Case& rfcCase, std::size_t piece) {
  if (!hmac.Start(KeyBytes(rfcCase), rfcCase.key.size())) return "Start failed";
  for (std::size_t at = 0; at < rfcCase.data.size(); at += piece) {
    if (!hmac.Add(rfcCase.data.data() + at, std::min(piece, rfcCase.data.size() - at))) return "Add failed";
  }
  std::uint8_t tag[kHmacSha256Size];
  if (!hmac.Finish(tag)) return "Finish failed";
  return CaseTagHex(rfcCase, tag);
}

TEST(HmacSha256, GivesTheRfc4231TagOfEveryCase) {
  for (const Rfc4231Case& rfcCase : kRfc4231Cases) {
    SCOPED_TRACE(rfcCase.number);
    CHmacSha256 hmac;
    EXPECT_EQ(TagHex(hmac, rfcCase, rfcCase.data.size()), rfcCase.tag);
  }
}

TEST(HmacSha256, AMessageAddedInPiecesHasTheTagOfTheWhole) {
  // 152 bytes: more than two of SHA-256's 64-byte blocks.
  const Rfc4231Case& rfcCase = kRfc4231Cases[6];
  for (const std::size_t piece : {1, 3, 63, 64, 65, 151}) {
    SCOPED_TRACE(piece);
    CHmacSha256 hmac;
    EXPECT_EQ(TagHex(hmac, rfcCase, piece), rfcCase.tag);
  }
  // An empty piece adds nothing.
  CHmacSha256 hmac;
  std::uint8_t tag[kHmacSha256Size];
  ASSERT_TRUE(hmac.Start(KeyBytes(rfcCase), rfcCase.key.size()));
  EXPECT_TRUE(hmac.Add(rfcCase.data.data(), 0));
  EXPECT_TRUE(hmac.Add(rfcCase.data.data(), rfcCase.data.size()));
  EXPECT_TRUE(hmac.Add("", 0));
  ASSERT_TRUE(hmac.Finish(tag));
  EXPECT_EQ(CaseTagHex(rfcCase, tag), rfcCase.tag);
}

TEST(HmacSha256, EachStartBeginsAFreshMessage) {
  // One object for every case: each Start follows the previous case's Finish and a message
  // dropped unfinished, under another key.
  CHmacSha256 hmac;
  const std::string dropped = "bytes of a message that is never finished";
  for (const Rfc4231Case& rfcCase : kRfc4231Cases) {
    SCOPED_TRACE(rfcCase.number);
    ASSERT_TRUE(hmac.Start(reinterpret_cast<const std::uint8_t*>(dropped.data()), dropped.size()));
    ASSERT_TRUE(hmac.Add(dropped.data(), dropped.size()));
    EXPECT_EQ(TagHex(hmac, rfcCase, 64), rfcCase.tag);
  }
  // A finished message takes no more bytes and gives no second tag.
  std::uint8_t tag[kHmacSha256Size];
  EXPECT_FALSE(hmac.Add("x", 1));
  EXPECT_FALSE(hmac.Finish(tag));
}

TEST(HmacSha256, ObjectsOnSeveralThreadsKeepApart) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 10000;
  std::atomic<int> waiting{kThreads};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&waiting, &wrong, t] {
      // All begin together: run alone, as CTest runs it, that includes the library's first use.
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      CHmacSha256 hmac;
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another case, so that different keys are in use at once.
        const Rfc4231Case& rfcCase = kRfc4231Cases[(t + round) % std::size(kRfc4231Cases)];
        if (TagHex(hmac, rfcCase, 17) != rfcCase.tag) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
