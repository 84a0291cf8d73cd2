// A body encrypted in pieces on several threads is the one stream a single cipher gives, written
// in order.
#include "coder/ParallelBody.h"

#include "crypto/EncryptRu.h"
#include "crypto/NoDraws.h"
#include "crypto/SubstitutionTables.h"

#include "platform/SystemError.h"
#include "support/HangLimits.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace {

std::vector<std::uint8_t> KeyBlock() {
  std::vector<std::uint8_t> block(CEncryptRu::kKeyBlockSize);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0x3C ^ (i * 29));
  return block;
}

std::vector<std::uint8_t> Plain(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 11));
  return data;
}

// Hands the source over piece by piece as a reader does; the writer puts each where it belongs.
std::vector<std::uint8_t> InPieces(const std::vector<std::uint8_t>& plain, int helpers,
                                   const CParallelBody::WriteAt& write = nullptr) {
  std::vector<std::uint8_t> out(plain.size());
  const auto cycle = std::make_shared<const CGostCycle>(DefaultTables());
  // Some file systems refuse a write past the end: every piece must go where the last one ended.
  std::uint64_t end = 0;
  CParallelBody body(cycle, KeyBlock().data(), helpers,
                     write ? write : [&out, &end](std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
                       EXPECT_EQ(offset, end);
                       std::memcpy(out.data() + offset, data, size);
                       end = offset + size;
                       return Status();
                     });
  for (std::size_t offset = 0; offset < plain.size(); offset += CParallelBody::kPieceSize) {
    std::uint8_t* buffer = body.Buffer();
    if (buffer == nullptr) break;
    const std::size_t size = std::min(CParallelBody::kPieceSize, plain.size() - offset);
    std::memcpy(buffer, plain.data() + offset, size);
    body.Submit(buffer, offset, size);
  }
  const Status finished = body.Finish();
  EXPECT_EQ(finished.Ok(), !write);
  EXPECT_EQ(finished.Error(), write ? EIO : 0);
  return out;
}

// The helpers read the pieces themselves, from a source that gives at most `most` bytes a read.
Status ReadByHelpers(const std::vector<std::uint8_t>& source, std::uint64_t size, int helpers,
                     std::vector<std::uint8_t>& out, std::size_t most = CParallelBody::kPieceSize,
                     const std::function<bool(std::uint64_t offset)>& fails = nullptr) {
  out.assign(size, 0);
  const auto cycle = std::make_shared<const CGostCycle>(DefaultTables());
  std::uint64_t end = 0;
  CParallelBody body(cycle, KeyBlock().data(), helpers,
                     [&out, &end](std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
                       EXPECT_EQ(offset, end);
                       std::memcpy(out.data() + offset, data, length);
                       end = offset + length;
                       return Status();
                     });
  const CWatchdog watchdog(kHangLimit, "a body read by its helpers");
  return body.ReadAndWrite(size, [&](std::uint64_t offset, std::uint8_t* data, std::size_t wanted) {
    if (fails && fails(offset)) return Result<std::size_t>(Fail(EIO));
    const std::size_t got = offset >= source.size() ? 0 : std::min({wanted, most, source.size() - offset});
    std::memcpy(data, source.data() + offset, got);
    return Result<std::size_t>(got);
  });
}

TEST(ParallelBody, PiecesOnAnyNumberOfHelpersGiveTheSingleStream) {
  const std::size_t piece = CParallelBody::kPieceSize;
  for (std::size_t size : {std::size_t{1}, piece - 1, piece, piece + 1, 7 * piece + 13}) {
    const std::vector<std::uint8_t> plain = Plain(size);
    std::vector<std::uint8_t> stream = plain;
    CEncryptRu cipher(DefaultTables(), NoDraws());
    cipher.SetKey(KeyBlock().data());
    cipher.EncryptBuffer(stream.data(), stream.size(), true);
    for (int helpers : {1, 2, 5}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, " << helpers << " helpers");
      EXPECT_TRUE(InPieces(plain, helpers) == stream);
      std::vector<std::uint8_t> read;
      // Reads that come short of a piece are taken up to its end.
      for (std::size_t most : {piece, std::size_t{4096} + 3}) {
        ASSERT_TRUE(ReadByHelpers(plain, plain.size(), helpers, read, most).Ok());
        EXPECT_TRUE(read == stream);
      }
    }
  }
}

// A failed write is the body's failure; the reader is told to stop, and nothing hangs.
TEST(ParallelBody, AFailedWriteStopsTheBody) {
  std::atomic<int> writes{0};
  InPieces(Plain(40 * CParallelBody::kPieceSize), 3, [&writes](std::uint64_t, const std::uint8_t*, std::size_t) {
    return ++writes == 3 ? Status(Fail(EIO)) : Status();
  });
  EXPECT_LT(writes.load(), 40);
}

// A helper's read that fails, anywhere, is the body's failure and nothing hangs; a source that
// ends before the size it was opened with changed while it was read.
TEST(ParallelBody, AFailedOrShortReadByAHelperStopsTheBody) {
  const std::size_t piece = CParallelBody::kPieceSize;
  const std::vector<std::uint8_t> plain = Plain(20 * piece);
  std::vector<std::uint8_t> out;
  for (int helpers : {1, 3}) {
    for (std::uint64_t failing : {std::uint64_t{0}, 7 * piece, 19 * piece}) {
      SCOPED_TRACE(testing::Message() << helpers << " helpers, failing at " << failing);
      const Status read = ReadByHelpers(plain, plain.size(), helpers, out, piece,
                                        [failing](std::uint64_t offset) { return offset == failing; });
      EXPECT_EQ(read.Error(), EIO);
    }
    const Status shorter = ReadByHelpers(plain, plain.size() + 5, helpers, out);
    EXPECT_EQ(shorter.Error(), FileError::kChangedWhileRead);
  }
}

TEST(ParallelBody, HelpersAreSharedOutUpToTheLimit) {
  CBodyThreads threads(3);
  EXPECT_EQ(threads.Take(2), 2);
  EXPECT_EQ(threads.Take(2), 1);
  EXPECT_EQ(threads.Take(1), 0);
  threads.Give(3);
  EXPECT_EQ(threads.Take(5), 3);
}

}  // namespace
