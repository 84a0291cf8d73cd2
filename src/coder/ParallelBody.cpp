#include "coder/ParallelBody.h"

#include "crypto/EncryptRu.h"
#include "crypto/NoDraws.h"
#include "platform/Interrupt.h"
#include "platform/Secrets.h"
#include "platform/SystemError.h"

#include <algorithm>

int CBodyThreads::Take(int wanted) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  const int taken = std::max(0, std::min(wanted, m_free));
  m_free -= taken;
  return taken;
}

void CBodyThreads::Give(int count) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_free += count;
}

CParallelBody::CParallelBody(std::shared_ptr<const CGostCycle> cycle, const std::uint8_t* keyBlock, int helpers,
                             WriteAt writeAt)
    : m_cycle(std::move(cycle)),
      m_keyBlock(keyBlock, keyBlock + CEncryptRu::kKeyBlockSize),
      m_writeAt(std::move(writeAt)) {
  helpers = std::max(helpers, 1);
  // One piece in each helper's hands, one waiting for each, and the one being read.
  for (int i = 0; i < 2 * helpers + 1; ++i) {
    // Not zeroed: every byte is read into before it is used.
    m_buffers.push_back(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kPieceSize]));
    m_free.push_back(m_buffers.back().get());
  }
  for (int i = 0; i < helpers; ++i) m_threads.emplace_back([this] { Helper(); });
}

CParallelBody::~CParallelBody() {
  // Whoever wanted the outcome asked Finish already.
  static_cast<void>(Finish());
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  WipeMemory(m_keyBlock.data(), m_keyBlock.size());
}

std::uint8_t* CParallelBody::Buffer() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    WriteDoneLocked(lock);
    if (!m_written) return nullptr;
    if (!m_free.empty()) break;
    m_changed.wait(lock);
  }
  std::uint8_t* buffer = m_free.back();
  m_free.pop_back();
  return buffer;
}

void CParallelBody::Submit(std::uint8_t* buffer, std::uint64_t offset, std::size_t size) {
  HandOver({buffer, offset, size, false});
}

bool CParallelBody::HandOver(const Piece& piece) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    // After a helper's read failed nothing more is read: the buffer goes back.
    if (!m_read) {
      m_free.push_back(piece.data);
      return false;
    }
    m_pieces.push_back(piece);
    ++m_unwritten;
  }
  m_changed.notify_all();
  return true;
}

Status CParallelBody::Finish() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    WriteDoneLocked(lock);
    if (m_unwritten == 0) return m_written;
    m_changed.wait(lock);
  }
}

void CParallelBody::WriteDoneLocked(std::unique_lock<std::mutex>& lock) {
  for (auto next = m_done.find(m_writtenUpTo); next != m_done.end(); next = m_done.find(m_writtenUpTo)) {
    const Piece piece = next->second;
    m_done.erase(next);
    // After a failure the pieces still handed over are only given back, as is an empty one.
    if (m_written && m_read && piece.size > 0) {
      lock.unlock();
      Status written = m_writeAt(piece.offset, piece.data, piece.size);
      lock.lock();
      if (m_written) m_written = std::move(written);
    }
    m_writtenUpTo = piece.offset + piece.size;
    m_free.push_back(piece.data);
    --m_unwritten;
  }
}

Status CParallelBody::ReadAndWrite(std::uint64_t size, const ReadAt& readAt) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_readAt = &readAt;
  }
  for (std::uint64_t offset = 0; offset < size; offset += kPieceSize) {
    std::uint8_t* buffer = Buffer();
    if (buffer == nullptr) break;
    const auto pieceSize = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - offset));
    if (!HandOver({buffer, offset, pieceSize, true})) break;
  }
  const Status written = Finish();
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_readAt = nullptr;
  return m_read ? written : m_read;
}

Status CParallelBody::ReadPiece(const Piece& piece) const {
  std::size_t filled = 0;
  while (filled < piece.size) {
    const Result<std::size_t> got = (*m_readAt)(piece.offset + filled, piece.data + filled, piece.size - filled);
    if (!got) return got.Why();
    // It was opened this long.
    if (*got == 0) return Fail(FileError::kChangedWhileRead);
    filled += *got;
  }
  return Status();
}

void CParallelBody::Helper() {
  // Interruption is the writing threads' business (see Interrupt.h).
  KeepInterruptsOffThisThread();
  CEncryptRu cipher(m_cycle, NoDraws());
  cipher.SetKey(m_keyBlock.data());
  bool started = false;
  std::uint64_t next = 0;  // the block the cipher's counter stands at
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_pieces.empty(); });
    if (m_pieces.empty()) return;
    const Piece piece = m_pieces.front();
    m_pieces.pop_front();
    bool skip = !m_written || !m_read || piece.size == 0;
    lock.unlock();
    if (!skip && piece.unread) {
      Status read = ReadPiece(piece);
      if (!read) {
        skip = true;
        lock.lock();
        if (m_read) m_read = std::move(read);
        lock.unlock();
      }
    }
    if (!skip) {
      // Each helper takes pieces in the order of the body, so its counter only moves on.
      const std::uint64_t block = piece.offset / 8;
      if (!started) {
        cipher.StartAtBlock(block);
        started = true;
      } else {
        cipher.SkipBlocks(block - next);
      }
      cipher.EncryptBuffer(piece.data, piece.size, false);
      next = block + (piece.size + 7) / 8;
    }
    lock.lock();
    m_done.emplace(piece.offset, piece);
    m_changed.notify_all();
  }
}
