#include "batch/UpToDate.h"

#include "batch/CompareOutput.h"
#include "coder/EncryptedBody.h"
#include "coder/FileFormat.h"
#include "coder/ReproducibleKey.h"
#include "platform/FileTimes.h"
#include "platform/Secrets.h"
#include "platform/SourceFile.h"

#include <cerrno>
#include <cstring>

namespace {

// Where the per-file key bytes start, after the header and their 16-bit length.
constexpr std::size_t kPerFileKeyOffset = FileFormat::kHeaderSize + 2;

// -D: an output made with a drawn key (or from other bytes) is not the reproducible one, even
// when it decrypts right. Only the whole source tells which key it gives. True without -D.
bool HasDerivedKey(const RunContext& run, SourceFile& source, const std::uint8_t* perFileKey) {
  if (run.derivation == nullptr) return true;
  std::uint8_t derived[FileFormat::kPerFileKeySize];
  if (!PerFileKeyOfSource(*run.derivation, source.file, derived)) return false;
  const bool same = std::memcmp(derived, perFileKey, sizeof derived) == 0;
  WipeMemory(derived, sizeof derived);
  return same;
}

}  // namespace

bool SameModificationTime(const FileTime& first, const FileTime& second) {
  return first.seconds == second.seconds && first.nanoseconds / 100 == second.nanoseconds / 100;
}

bool IsUpToDate(const FileStatus& source, const FileStatus& destination, bool encrypt,
                const std::function<bool()>& sourceIsEncrypted, const std::function<bool()>& startMatches,
                const std::function<bool()>& contentMatches) {
  if (!destination.isRegular) return false;
  if (!SameModificationTime(destination.modified, source.modified)) return contentMatches();
  if (encrypt && destination.size == source.size + static_cast<std::int64_t>(FileFormat::kBodyOffset))
    return startMatches();
  if (destination.size != source.size) return false;
  // The same size: a copy, or an encryption of a source that is itself encrypted and so was
  // copied. Only the source can tell which.
  return !encrypt || sourceIsEncrypted();
}

bool EncryptedStartMatches(const RunContext& run, const SourcePlace& source, const FileStatus& looked,
                           const Destination& destination) {
  constexpr std::size_t kBlock = 8;
  std::uint8_t output[FileFormat::kBodyOffset + kBlock];
  const Result<std::size_t> got =
      run.disk->ReadOutputStart(PlaceOf(destination), &destination.status, output, sizeof output);
  if (!got) return false;
  CEncryptedBody body(run.settings, run.cycle);
  if (!body.Start(output, *got)) return false;
  std::uint8_t input[kBlock];
  const Result<std::size_t> size = run.disk->ReadSourceStart(source, &looked, input, sizeof input);
  if (!size || *got != FileFormat::kBodyOffset + *size) return false;
  std::uint8_t* block = output + FileFormat::kBodyOffset;
  body.Apply(block, *size);
  if (std::memcmp(block, input, *size) != 0) return false;
  if (run.derivation == nullptr) return true;
  SourceFile whole;
  return OpenSource(*source.directory, source.name, &looked, true, whole) &&
         HasDerivedKey(run, whole, output + kPerFileKeyOffset);
}

bool DestinationIsUpToDate(const RunContext& run, const SourcePlace& source, const FileStatus& looked,
                           const Destination& destination, bool encrypt, const std::function<bool()>& contentMatches) {
  return destination.present &&
         IsUpToDate(
             looked, destination.status, encrypt, [&] { return IsEncryptedSource(*run.disk, source, &looked); },
             [&] { return EncryptedStartMatches(run, source, looked, destination); }, contentMatches);
}

bool OutputHoldsSource(const RunContext& run, SourceFile& source, const Destination& destination, bool encrypt) {
  FileFormat::Kind kind = FileFormat::Kind::kPlain;
  if (encrypt) {
    const Result<FileFormat::Kind> classified = ClassifySource(source);
    if (!classified) return false;
    kind = *classified;
  }
  // Refused when it is written; there is no output to compare.
  if (kind == FileFormat::Kind::kInvalidHeader) return false;
  FileStatus opened;
  Result<CInputFile> opening =
      destination.directory->OpenEntryForReading(destination.name, opened, &destination.status);
  if (!opening || IsSameFile(opened, source.status)) return false;
  CInputFile& output = *opening;
  const bool decrypt = encrypt && kind == FileFormat::Kind::kPlain;
  const Result<Verdict> compared = CompareOutput(run, source, output, opened, destination.path, decrypt);
  if (!compared || compared->kind != Verdict::Kind::kMatch) return false;
  const Verdict& verdict = *compared;
  // What was compared must be one version of each.
  if (!IsUnchanged(source.file, source.status) || !IsUnchanged(output, opened)) return false;
  // The comparison read the per-file key with the header.
  if (decrypt && !HasDerivedKey(run, source, verdict.perFileKey.data())) return false;
  // A time that cannot be set only means the contents are compared again next time.
  if (!run.options.dryRun) static_cast<void>(SetModifiedTime(output, source.status.modified));
  return true;
}
