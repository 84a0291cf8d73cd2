#include "batch/CompareOutput.h"

#include "coder/EncryptedBody.h"
#include "coder/FileFormat.h"
#include "coder/SourceChunks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace {

// Both files are read in pieces of this size, side by side; every piece but the last holds whole
// cipher blocks.
constexpr std::size_t kPieceSize = 32 * 1024;
static_assert(kPieceSize % 8 == 0, "pieces hold whole 8-byte blocks");

Verdict Differs(const wxString& reason) { return Verdict{Verdict::Kind::kDiffers, reason}; }

// Up to `size` bytes of the source into `buffer`: all of them unless the source ends.
Result<std::size_t> FillFromSource(CSourceChunks& source, std::uint8_t* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const Result<std::size_t> piece = source.ReadNext(buffer + got, size - got);
    if (!piece) return piece;
    if (*piece == 0) break;
    got += *piece;
  }
  return got;
}

// The same for the output, whose reads come short only at its end.
Result<std::size_t> FillFromOutput(CInputFile& output, std::uint8_t* buffer, std::size_t size) {
  return output.Read(buffer, size);
}

wxString SizeReason(std::int64_t size, std::int64_t expected) {
  return wxString::Format(wxT("it is %lld bytes long, %lld expected"), static_cast<long long>(size),
                          static_cast<long long>(expected));
}

}  // namespace

Result<Verdict> CompareOutput(const RunContext& run, SourceFile& source, CInputFile& output, const FileStatus& opened,
                              const wxString& outputPath, bool decrypt) {
  const std::int64_t header = decrypt ? static_cast<std::int64_t>(FileFormat::kBodyOffset) : 0;
  const std::int64_t expected = source.status.size + header;
  // The sizes both opens saw tell most damage without reading a byte. A source that says it is
  // empty is read to its end, as every run reads it: some system files say so whatever they hold.
  if (opened.size != expected && (source.status.size > 0 || opened.size < expected))
    return Differs(SizeReason(opened.size, expected));
  CEncryptedBody body(run.settings, run.cycle);
  const SourceHead head{source.head.data(), source.headSize};
  CSourceChunks chunks(source.file, &source.status, source.headRead ? &head : nullptr);
  std::array<std::uint8_t, kPieceSize> given;
  // The header is read with the first piece of the body: one read for a small file.
  std::array<std::uint8_t, FileFormat::kBodyOffset + kPieceSize> read;
  std::size_t pending = static_cast<std::size_t>(header);  // header bytes still to read
  std::int64_t offset = header;  // of the output's next body byte
  std::array<std::uint8_t, FileFormat::kPerFileKeySize> perFileKey{};
  for (;;) {
    const Result<std::size_t> fromSource = FillFromSource(chunks, given.data(), given.size());
    if (!fromSource) return Result<Verdict>(fromSource.Why()).At(source.path);
    const std::size_t sourceGot = *fromSource;
    const Result<std::size_t> fromOutput = FillFromOutput(output, read.data(), pending + sourceGot);
    if (!fromOutput) return Result<Verdict>(fromOutput.Why()).At(outputPath);
    const std::size_t got = *fromOutput;
    if (pending > 0) {
      if (!body.Start(read.data(), std::min(got, pending))) return Differs(wxT("the header is not one the loader reads"));
      const std::uint8_t* key = read.data() + FileFormat::kHeaderSize + 2;
      std::copy(key, key + FileFormat::kPerFileKeySize, perFileKey.begin());
    }
    std::uint8_t* held = read.data() + pending;
    const std::size_t outputGot = got > pending ? got - pending : 0;
    pending = 0;
    if (decrypt) body.Apply(held, outputGot);
    const auto differ = std::mismatch(held, held + outputGot, given.begin());
    if (differ.first != held + outputGot) {
      // Counted from 1, as cmp counts.
      const long long at = offset + (differ.first - held) + 1;
      Verdict verdict = Differs(wxString::Format(wxT("it differs from what the source gives at byte %lld"), at));
      verdict.bodiesCompared = true;
      verdict.firstDifference = at - 1;
      return verdict;
    }
    if (outputGot < sourceGot) return Differs(wxT("it is shorter than what the source gives"));
    offset += static_cast<std::int64_t>(sourceGot);
    if (sourceGot < given.size()) break;
  }
  // Of the size both opens saw, every byte was compared; one that grew since is the callers'
  // look after the reading to tell (IsUnchanged). Only a source that said it was empty leaves
  // the output's end unknown.
  if (opened.size != expected || source.status.size == 0) {
    const Result<std::size_t> extra = FillFromOutput(output, read.data(), 1);
    if (!extra) return Result<Verdict>(extra.Why()).At(outputPath);
    if (*extra > 0) return Differs(wxT("it is longer than what the source gives"));
  }
  Verdict match;
  match.bodiesCompared = true;
  match.perFileKey = perFileKey;
  return match;
}

