#include "batch/FileEntry.h"

#include "batch/ShownPath.h"
#include "batch/UpToDate.h"
#include "batch/VerifyOutput.h"
#include "batch/WriteOutput.h"
#include "coder/FileFormat.h"
#include "platform/SystemError.h"

namespace {

// An earlier output is an encrypted file: the signature and a header the loader reads. A source
// that merely shares its name, or starts like one, is not.
bool IsEarlierOutput(const Destination& destination) {
  std::uint8_t start[FileFormat::kBodyOffset];
  std::size_t got = 0;
  return destination.directory->ReadEntryStart(destination.name, start, sizeof start, got, &destination.status) == 0 &&
         FileFormat::IsEncryptedFile(start, got);
}

// Whether the existing regular file at the destination may be a source, which no output ever
// replaces. Inside the source tree any file the run would encrypt may be one. A single file's
// destination may be one when its name is on the encrypt list: `lspencrypt -O *.lsp` with two
// files makes the second the first one's destination. An empty file holds nothing to lose.
bool MayBeASource(const RunContext& run, const Destination& destination, bool encrypt) {
  const BatchOptions& options = run.options;
  if (IsSingleFileSource(options.source)) {
    if (destination.status.size == 0 ||
        !HasListedExtension(wxFileName(destination.path), options.encryptExtensions))
      return false;
  } else if (!run.destinationInsideSource || !encrypt) {
    return false;
  }
  return !IsEarlierOutput(destination);
}

}  // namespace

void ProcessFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file) {
  const BatchOptions& options = run.options;
  if (options.verify) return VerifyFileEntry(run, logger, directories, file);
  const Destination destination =
      LookAtDestination(directories.destination, file.nativeName, directories.destinationPath + file.name);
  const auto startMatches = [&] {
    SourceFile source;
    return OpenSource(*directories.source, file.nativeName, &file.status, true, source) == 0 &&
           EncryptedStartMatches(run, source, destination);
  };
  const auto contentMatches = [&] {
    SourceFile source;
    return OpenSource(*directories.source, file.nativeName, &file.status, true, source) == 0 &&
           OutputHoldsSource(run, source, destination, file.encrypt);
  };
  if (options.update && destination.present &&
      IsUpToDate(file.status, destination.status, file.encrypt,
                 [&] { return IsEncryptedSource(*directories.source, file.nativeName); }, startMatches,
                 contentMatches)) {
    logger.Report(Messages::kUpToDate, destination.path);
    return;
  }
  // Before anything is created for it: a file that cannot be read gets no destination directory.
  SourceFile input;
  input.path = directories.sourcePath + file.name;
  if (const int error = OpenSource(*directories.source, file.nativeName, &file.status, options.dryRun, input)) {
    logger.Report(Messages::kCannotOpenForReading, input.path, SystemReason(error));
    return;
  }
  WriteOutput(run, logger, input, destination, file.encrypt);
}

bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions) {
  const wxString extension = file.GetExt();
  for (const wxString& listed : extensions) {
    if (extension.CmpNoCase(listed) == 0) return true;
  }
  return false;
}

namespace {

// Why an existing destination that no other source of this run has taken is not replaced; null
// when it may be. `reason` is set for a failure.
const Message* RefusalOf(const RunContext& run, const Destination& destination, bool encrypt, wxString& reason) {
  const BatchOptions& options = run.options;
  const FileStatus& existing = destination.status;
  if (!options.overwrite && !options.update) return &Messages::kWillNotProcess;
  if (!existing.isRegular && !existing.isLink) {
    reason = SystemReason(FileError::kNotRegular);
    return &Messages::kNotRegularDestination;
  }
  if (existing.isRegular && MayBeASource(run, destination, encrypt)) {
    reason = Messages::kReasonNotAnOutput;
    return &Messages::kNotAnOutput;
  }
  return nullptr;
}

}  // namespace

bool CheckOverwrite(const RunContext& run, const Destination& destination, bool encrypt, Logger& logger) {
  const bool exists = destination.Exists();
  // First, so that a file this run wrote is named as such whatever else would refuse it.
  if (run.outputs != nullptr && !run.outputs->Take(destination.path, exists ? &destination.status.identity : nullptr)) {
    logger.Report(Messages::kWrittenThisRun, destination.path, Messages::kReasonWrittenThisRun);
    return false;
  }
  if (!exists) return true;
  wxString reason;
  if (const Message* refusal = RefusalOf(run, destination, encrypt, reason)) {
    if (run.outputs != nullptr) run.outputs->Release(destination.path);
    logger.Report(*refusal, destination.path, reason);
    return false;
  }
  // Only a destination that is not up to date gets this far with -U.
  if (run.options.overwrite) logger.Report(Messages::kWillOverwrite, destination.path);
  return true;
}

