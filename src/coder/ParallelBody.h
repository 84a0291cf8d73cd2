#pragma once
// A large file's body encrypted on several threads at once. The gamma of each 8-byte block
// depends only on the key and the block's index, so pieces of the body can be encrypted apart,
// each starting its counter at its own first block, and written at their own offsets: the file
// is byte for byte what one thread writes. The caller reads the source in order (so a check of
// what it read, such as the second reading of a derived key, still sees every byte in order) and
// hands each piece over; the helpers encrypt and write. Memory stays at a few pieces per helper.

#include "crypto/GostCycle.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How many helper threads a run's large files may have at one time, over all of its workers:
// at most one per worker, so that a run never keeps more than twice its workers busy.
class CBodyThreads {
 public:
  explicit CBodyThreads(int limit) : m_free(limit) {}
  // Up to `wanted` helpers, as many as are free now (maybe none).
  int Take(int wanted);
  void Give(int count);

 private:
  std::mutex m_mutex;
  int m_free;
};

class CParallelBody {
 public:
  // Writes `size` bytes at `offset` from the body's start; 0 or the error.
  using WriteAt = std::function<int(std::uint64_t offset, const std::uint8_t* data, std::size_t size)>;
  // A whole number of blocks, large enough that handing a piece over costs nothing beside its
  // encryption.
  static constexpr std::size_t kPieceSize = 1024 * 1024;

  // Starts `helpers` threads (at least one) that encrypt with the 40-byte `keyBlock`.
  CParallelBody(std::shared_ptr<const CGostCycle> cycle, const std::uint8_t* keyBlock, int helpers, WriteAt writeAt);
  CParallelBody(const CParallelBody&) = delete;
  CParallelBody& operator=(const CParallelBody&) = delete;
  ~CParallelBody();

  // A buffer of kPieceSize bytes for the next piece, once one is free; null once a piece failed,
  // when reading on is of no use.
  std::uint8_t* Buffer();
  // Hands over the piece read into a buffer from Buffer(): `size` bytes at `offset` in the body,
  // which is a whole number of blocks. Only the last piece may end inside a block.
  void Submit(std::uint8_t* buffer, std::uint64_t offset, std::size_t size);
  // Waits for every piece handed over: 0, or the first error of a write.
  int Finish();

 private:
  struct Piece {
    std::uint8_t* data;
    std::uint64_t offset;
    std::size_t size;
  };
  void Helper();

  std::shared_ptr<const CGostCycle> m_cycle;
  std::vector<std::uint8_t> m_keyBlock;
  WriteAt m_writeAt;
  std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::uint8_t*> m_free;
  std::deque<Piece> m_pieces;
  std::size_t m_busy = 0;
  int m_error = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};
