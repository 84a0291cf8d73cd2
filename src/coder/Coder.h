#pragma once

#include "coder/FileFormat.h"
#include "coder/LoaderSettings.h"
#include "coder/ParallelBody.h"
#include "coder/ReproducibleKey.h"
#include "coder/SourceChunks.h"
#include "crypto/EncryptInterface.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"
#include "platform/InputFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CAtomicFile;


// Writes encrypted LISP files.
class CCoder {
 public:
  // Per-file keys come from `draws`, which must outlive the coder. `cycle`, the substitution
  // tables' lookup tables, may be shared by every coder of a run; without it the coder builds
  // its own from the settings.
  CCoder(const LoaderSettings& settings, CDrawSource& draws, std::shared_ptr<const CGostCycle> cycle = nullptr);
  CCoder(const CCoder&) = delete;
  CCoder& operator=(const CCoder&) = delete;
  virtual ~CCoder();

  // Encrypts the whole of `input` (opened by the caller, who also closes it) into the entry `name` of `directory`. The destination is replaced only when every read,
  // write and the close succeeded; otherwise it stays as it was and the result is the failure.
  // `policy` says whether an existing destination may be replaced and which permissions a new
  // one gets. With `opened`, what the source was when it was opened, a source that changed while
  // it was read fails too (FileError::kChangedWhileRead): the output would be no version of the
  // file. With `head`, the caller has read the source's first bytes already; the rest follows
  // from the file's position.
  Status EncryptFile(CInputFile& input, COutputDirectory& directory, const std::string& name,
                   const OutputPolicy& policy = OutputPolicy(), const FileStatus* opened = nullptr,
                   const SourceHead* head = nullptr);
  // With `key` (which must outlive the coder), per-file keys are derived from each source's
  // content (see ReproducibleKey.h) instead of drawn. The source is then read twice, and a source
  // whose second reading differs from the first fails as changed. Null goes back to drawing.
  void DeriveKeysFrom(const DerivationKey* key) { m_derivation = key; }
  // With `threads` (which must outlive the coder), a large source's body is encrypted in pieces
  // on as many of those helper threads as are free (see ParallelBody.h); the file is the same.
  void ShareBodyThreads(CBodyThreads* threads) { m_bodyThreads = threads; }
  // The file the last successful EncryptFile put in place.
  const FileIdentity& Written() const { return m_written; }

  // Length 40 for algorithm 2, 0 otherwise; the key only for key index 0.
  virtual bool GetBuiltinKey(std::uint8_t algorithm, std::int16_t keyIndex, std::uint16_t& length, std::uint8_t* key);

 private:
  Status WriteHeader(CAtomicFile& output);
  Status WriteKeyBlock(CAtomicFile& output, std::uint16_t keyBlockType, std::int16_t keyIndex);
  void ReleaseKeyBuffer();
  Status Encrypt(CInputFile& input, CAtomicFile& output, Status opened, const FileStatus* status,
                 const SourceHead* head);
  // The body after the header, the source's `size` bytes, encrypted on `helpers` threads: read
  // by the helpers, or with `again` (which takes every byte read) in order here. The failure of
  // reading or writing, if any.
  Status EncryptInPieces(CSourceChunks& source, std::uint64_t size, CAtomicFile& output, int helpers,
                         CHmacSha256* again);
  // The first reading of a reproducible run: the source's tag, and the file back at its start.
  Status TagSource(const FileStatus* status, const SourceHead* head, std::uint8_t (&tag)[kHmacSha256Size]);

  std::unique_ptr<CEncryptInterface> m_cipher;
  CInputFile* m_input = nullptr;
  std::unique_ptr<std::uint8_t[]> m_keyBuffer;
  std::size_t m_keyBufferSize = 0;
  LoaderSettings m_settings;
  CDrawSource& m_draws;
  std::shared_ptr<const CGostCycle> m_cycle;
  const DerivationKey* m_derivation = nullptr;
  CBodyThreads* m_bodyThreads = nullptr;
  // Smaller files are encrypted by one thread: starting helpers would cost more than it gains.
  static constexpr std::int64_t kPiecesFrom = 4 * 1024 * 1024;
  // The per-file key bytes of the file being written, when they are derived.
  std::array<std::uint8_t, FileFormat::kPerFileKeySize> m_perFileKey{};
  FileIdentity m_written;
};
