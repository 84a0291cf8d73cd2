#pragma once
// A large file's body encrypted on several threads at once. The gamma of each 8-byte block
// depends only on the key and the block's index, so pieces of the body can be encrypted apart,
// each starting its counter at its own first block: the file is byte for byte what one thread
// writes. Either each helper reads the piece it encrypts (ReadAndWrite: reading, which costs
// about as much as the encryption, is shared out too, and each piece is encrypted while it is
// still in that core's cache), or the caller reads the source in order and hands each piece over
// (Buffer and Submit: a check of what it read, such as the second reading of a derived key, sees
// every byte in order). The caller writes the pieces back in order, so the file only grows at its
// end (some file systems, FAT through FUSE among them, refuse a write past it) and no thread but
// the caller's ever writes it. Memory stays at a few pieces per helper.

#include "crypto/GostCycle.h"
#include "platform/Result.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
  // Writes `size` bytes at `offset` from the body's start.
  using WriteAt = std::function<Status(std::uint64_t offset, const std::uint8_t* data, std::size_t size)>;
  // Reads up to `size` bytes at `offset` of the source: the number read, 0 at its end. Called by
  // every helper at once.
  using ReadAt = std::function<Result<std::size_t>(std::uint64_t offset, std::uint8_t* data, std::size_t size)>;
  // A whole number of blocks, large enough that handing a piece over costs nothing beside its
  // encryption.
  static constexpr std::size_t kPieceSize = 1024 * 1024;

  // Starts `helpers` threads (at least one) that encrypt with the 40-byte `keyBlock`.
  CParallelBody(std::shared_ptr<const CGostCycle> cycle, const std::uint8_t* keyBlock, int helpers, WriteAt writeAt);
  CParallelBody(const CParallelBody&) = delete;
  CParallelBody& operator=(const CParallelBody&) = delete;
  ~CParallelBody();

  // A buffer of kPieceSize bytes for the next piece, once one is free, writing the encrypted
  // pieces that are next in order meanwhile; null once a write failed, when reading on is of no
  // use.
  std::uint8_t* Buffer();
  // Hands over the piece read into a buffer from Buffer(): `size` bytes at `offset` in the body,
  // which is a whole number of blocks. Only the last piece may end inside a block.
  void Submit(std::uint8_t* buffer, std::uint64_t offset, std::size_t size);
  // Writes every piece handed over, as each is encrypted: the first failure of a write, if any.
  Status Finish();
  // The whole body of `size` bytes, each piece read by the helper that encrypts it and written
  // here in order: the first failure of a read or a write. A source that ends before `size`
  // bytes changed while it was read (FileError::kChangedWhileRead). Not mixed with Submit.
  Status ReadAndWrite(std::uint64_t size, const ReadAt& readAt);

 private:
  struct Piece {
    std::uint8_t* data;
    std::uint64_t offset;
    std::size_t size;
    bool unread;  // the helper reads it first
  };
  // Queues the piece for the helpers; false, with its buffer given back, once a helper's read
  // failed.
  bool HandOver(const Piece& piece);
  // Fills the piece from the source: success, or why it could not.
  Status ReadPiece(const Piece& piece) const;
  void Helper();
  // Writes the encrypted pieces that come next in order, without the lock.
  void WriteDoneLocked(std::unique_lock<std::mutex>& lock);

  std::shared_ptr<const CGostCycle> m_cycle;
  std::vector<std::uint8_t> m_keyBlock;
  WriteAt m_writeAt;
  std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::uint8_t*> m_free;
  std::deque<Piece> m_pieces;
  // Encrypted, by offset, waiting for the caller to write them.
  std::map<std::uint64_t, Piece> m_done;
  // Handed over and not yet written.
  std::size_t m_unwritten = 0;
  // The body is written up to here; the piece that starts here is the next to go out.
  std::uint64_t m_writtenUpTo = 0;
  Status m_written;  // the first failure of a write
  Status m_read;     // the first failure of a helper's read
  const ReadAt* m_readAt = nullptr;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};
