/*
 * Encrypts one opened source into an output that appears under its name only once it is committed.
 * Control runs from the key to the header to the body: with a derivation set, the whole source is
 * first read to compute its tag and per-file key, then the header is written and the cipher keyed,
 * and then the body is encrypted in one loop or in pieces on helper threads. The key buffer filled
 * while the header is written is what the pieces are encrypted with, so the header must come
 * first. Each failure returns before the commit.
 */
#include "coder/Coder.h"

#include "coder/FileFormat.h"
#include "coder/ParallelBody.h"
#include "coder/SourceChunks.h"
#include "crypto/ByteOrder.h"
#include "crypto/EncryptRu.h"
#include "crypto/KeyWords.h"
#include "platform/AtomicFile.h"
#include "platform/Secrets.h"
#include "platform/SourceFile.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

Status WriteUint16(CAtomicFile& output, std::uint16_t value) {
  std::uint8_t bytes[2];
  Store16(bytes, value);
  return output.Write(bytes, sizeof bytes);
}

Status Changed() { return Fail(FileError::kChangedWhileRead); }

}  // namespace

// A null `cycle` makes the coder build its own from the tables in `settings`; passing one lets
// several coders share it.
CCoder::CCoder(const LoaderSettings& settings, CDrawSource& draws, std::shared_ptr<const CGostCycle> cycle)
    : m_settings(settings),
      m_draws(draws),
      m_cycle(cycle != nullptr ? std::move(cycle) : std::make_shared<const CGostCycle>(settings.tables)) {}

CCoder::~CCoder() {
  m_input = nullptr;
  ReleaseKeyBuffer();
  WipeLoaderSettings(m_settings);
}

// The wipe needs both the pointer and the size, so it comes before they are cleared. With no
// buffer held it does nothing harmful and may be called again.
void CCoder::ReleaseKeyBuffer() {
  if (m_keyBuffer) WipeMemory(m_keyBuffer.get(), m_keyBufferSize);
  m_keyBuffer.reset();
  m_keyBufferSize = 0;
}

// `key` must have room for the whole built-in key, since its full size is copied whatever the
// caller's buffer holds. Nothing is copied on a refusal.
bool CCoder::GetBuiltinKey(std::uint8_t algorithm, std::int16_t keyIndex, std::uint16_t& length, std::uint8_t* key) {
  length = 0;
  if (algorithm != 2) return false;
  length = static_cast<std::uint16_t>(m_settings.builtinKey.size());
  if (keyIndex != 0) return false;
  std::memcpy(key, m_settings.builtinKey.data(), m_settings.builtinKey.size());
  return true;
}

Status CCoder::EncryptFile(CInputFile& input, COutputDirectory& directory, const std::string& name,
                           const OutputPolicy& policy, const FileStatus* opened, const SourceHead* head) {
  if (!input.IsOpen()) return Fail(EINVAL);
  CAtomicFile output;
  return Encrypt(input, output, output.Open(directory, name, policy), opened, head);
}

// The state of an earlier call is cleared before `openedOutput` is looked at, so that a failed
// opening can't leave the previous file's identity or key behind.
Status CCoder::Encrypt(CInputFile& input, CAtomicFile& output, Status openedOutput, const FileStatus* opened,
                       const SourceHead* head) {
  m_written = FileIdentity();
  m_input = nullptr;
  m_cipher.reset();
  ReleaseKeyBuffer();
  if (!openedOutput) return openedOutput;
  m_cipher = std::make_unique<CEncryptRu>(m_cycle, m_draws);
  m_input = &input;
  std::uint8_t tag[kHmacSha256Size];
  std::optional<CHmacSha256> again;
  if (m_derivation != nullptr) {
    if (Status tagged = TagSource(opened, head, tag); !tagged) return tagged;
    PerFileKeyFromTag(tag, m_perFileKey.data());
    // The bytes encrypted now are the second reading: they must be the ones the key came from.
    again.emplace();
    if (!again->Start(m_derivation->data(), m_derivation->size())) return Fail(EIO);
    // The head was already used for the tag. Dropping it makes the second reading take its first
    // bytes from the file as well, so the comparison below covers them.
    head = nullptr;
  }
  Status wroteHeader = WriteHeader(output);
  // Wiped before the result is checked, so that a failed header leaves no per-file key either. The
  // body needs only the combined key, which stays in the key buffer.
  WipeMemory(m_perFileKey.data(), m_perFileKey.size());
  if (!wroteHeader) return wroteHeader;

  CSourceChunks source(*m_input, opened, head);
  // Asks for one helper per whole piece: a source of ten and a half pieces, if large enough, asks
  // for 10. When none is given, the plain loop does the work.
  const int helpers = m_bodyThreads != nullptr && opened != nullptr && opened->size >= kPiecesFrom
                          ? m_bodyThreads->Take(static_cast<int>(opened->size / CParallelBody::kPieceSize))
                          : 0;
  if (helpers > 0) {
    Status body = EncryptInPieces(source, static_cast<std::uint64_t>(opened->size), output, helpers,
                                  again ? &*again : nullptr);
    // Given back before the result is looked at, so that a failed body doesn't keep the threads
    // from other files.
    m_bodyThreads->Give(helpers);
    if (!body) return body;
  } else {
    CChunkBuffer buffer(opened);
    std::uint8_t* chunk = buffer.Data();
    bool first = true;
    for (;;) {
      // A read error is a failure, never the end of the source.
      const Result<std::size_t> got = source.ReadNext(chunk, buffer.Size());
      if (!got) return got.Why();
      if (*got == 0) break;
      // The tag covers the plain bytes, so they are added before EncryptBuffer overwrites the
      // chunk in place.
      if (again && !again->Add(chunk, *got)) return Fail(EIO);
      m_cipher->EncryptBuffer(chunk, *got, first);
      first = false;
      if (Status wrote = output.Write(chunk, *got); !wrote) return wrote;
    }
  }
  if (again) {
    std::uint8_t second[kHmacSha256Size];
    if (!again->Finish(second)) return Fail(EIO);
    // Different tags mean the source changed between the two readings, and the key in the header
    // would not be the one these bytes give.
    const bool same = std::memcmp(tag, second, sizeof tag) == 0;
    WipeMemory(tag, sizeof tag);
    WipeMemory(second, sizeof second);
    if (!same) return Changed();
  }
  // Comes after the last read and before the commit, so that an output mixed from two versions of
  // the source never takes its name.
  if (opened != nullptr && !IsUnchanged(*m_input, *opened)) return Changed();
  if (Status committed = output.Commit(); !committed) return committed;
  m_written = output.Written();
  return Status();
}

// Without a tag, pieces are read by offset and need no order among them. A tag depends on byte
// order, so with `again` this thread reads the source in sequence and hands over filled pieces.
Status CCoder::EncryptInPieces(CSourceChunks& source, std::uint64_t size, CAtomicFile& output, int helpers,
                               CHmacSha256* again) {
  // The pieces are written at their offsets past the header, which must be on disk first.
  if (Status flushed = output.Flush(); !flushed) return flushed;
  CParallelBody body(m_cycle, m_keyBuffer.get(), helpers,
                     [&output](std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
                       return output.WriteAt(FileFormat::kBodyOffset + offset, data, length);
                     });
  // The bytes the head holds are read again from the file: the same bytes, or the change check
  // after the reads tells the file changed.
  if (again == nullptr) {
    CInputFile& input = *m_input;
    return body.ReadAndWrite(size, [&input](std::uint64_t offset, std::uint8_t* data, std::size_t wanted) {
      return input.ReadAt(static_cast<std::int64_t>(offset), data, wanted);
    });
  }
  Status read;
  std::uint64_t offset = 0;
  for (bool end = false; !end;) {
    std::uint8_t* piece = body.Buffer();
    // `read` is still a success here, so the result is the one Finish gives.
    if (piece == nullptr) break;
    // Every piece but the last is filled, so that it holds whole blocks.
    std::size_t filled = 0;
    while (filled < CParallelBody::kPieceSize) {
      const Result<std::size_t> got = source.ReadNext(piece + filled, CParallelBody::kPieceSize - filled);
      if (!got) read = got.Why();
      if (!got || *got == 0) break;
      filled += *got;
    }
    // A short piece is the last. A source of exactly two pieces takes a third round, which fills 0
    // bytes and ends the loop.
    end = !read || filled < CParallelBody::kPieceSize;
    if (read && again != nullptr && !again->Add(piece, filled)) read = Fail(EIO);
    // A piece that is not to be written is handed over empty, which gives its buffer back.
    body.Submit(piece, offset, !read ? 0 : filled);
    offset += filled;
    if (!read) break;
  }
  // Finish is called after a failed read too, and the read's error then goes before its result.
  Status written = body.Finish();
  return !read ? read : written;
}

// Computes an HMAC, keyed with the derivation, over the whole source. An empty source adds nothing
// and still gets a tag.
Status CCoder::TagSource(const FileStatus* opened, const SourceHead* head, std::uint8_t (&tag)[kHmacSha256Size]) {
  CHmacSha256 hmac;
  if (!hmac.Start(m_derivation->data(), m_derivation->size())) return Fail(EIO);
  CChunkBuffer buffer(opened);
  CSourceChunks source(*m_input, opened, head);
  for (;;) {
    const Result<std::size_t> got = source.ReadNext(buffer.Data(), buffer.Size());
    if (!got) return got.Why();
    if (*got == 0) break;
    if (!hmac.Add(buffer.Data(), *got)) return Fail(EIO);
  }
  if (!hmac.Finish(tag)) return Fail(EIO);
  // The encryption reads the same open file again and must start at its first byte.
  m_input->Rewind();
  return Status();
}

// The order of the writes is the file's layout. After a failed write the later ones are skipped
// and its error is returned.
Status CCoder::WriteHeader(CAtomicFile& output) {
  const auto algorithm = static_cast<std::uint8_t>(m_cipher->GetAlgorithm());
  const auto mode = static_cast<std::uint8_t>(m_cipher->GetMode());
  Status wrote = output.Write(FileFormat::kSignature, FileFormat::kSignatureSize);
  if (wrote) wrote = output.Write(&algorithm, 1);
  if (wrote) wrote = output.Write(&mode, 1);
  if (wrote) wrote = WriteUint16(output, FileFormat::kKeyBlockType);
  if (wrote) wrote = WriteUint16(output, FileFormat::kReserved);
  if (wrote) wrote = WriteUint16(output, static_cast<std::uint16_t>(FileFormat::kKeyIndex));
  if (wrote) wrote = WriteKeyBlock(output, FileFormat::kKeyBlockType, FileFormat::kKeyIndex);
  return wrote;
}

// With a 32-byte key, bytes 0 to 15 stay built-in, bytes 16 to 31 become the per-file half, and
// the file gets the length 16 followed by those 16 bytes.
Status CCoder::WriteKeyBlock(CAtomicFile& output, std::uint16_t /*keyBlockType*/, std::int16_t keyIndex) {
  const auto keySize = static_cast<std::size_t>(m_cipher->GetKeySize());
  m_keyBuffer = std::make_unique<std::uint8_t[]>(keySize);
  m_keyBufferSize = keySize;
  std::uint16_t length = 0;
  if (!GetBuiltinKey(static_cast<std::uint8_t>(m_cipher->GetAlgorithm()), keyIndex, length, m_keyBuffer.get()))
    return Fail(EIO);

  std::vector<std::uint8_t> generated(keySize);
  const std::size_t half = keySize / 2;
  if (m_derivation != nullptr) {
    std::copy(m_perFileKey.begin(), m_perFileKey.end(), generated.begin());
  } else if (!m_cipher->GenerateKey(generated.data())) {
    return Fail(EIO);
  }
  // The per-file half replaces the second half of the built-in key; only it is stored.
  std::memcpy(m_keyBuffer.get() + half, generated.data(), half);
  // The cipher must be keyed after the halves are joined and before any of the body is encrypted.
  m_cipher->SetKey(m_keyBuffer.get());
  Status written = WriteUint16(output, static_cast<std::uint16_t>(half));
  if (written) written = output.Write(generated.data(), half);
  WipeMemory(generated.data(), generated.size());
  return written;
}
