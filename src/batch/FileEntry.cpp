#include "batch/FileEntry.h"

#include "batch/ShownPath.h"
#include "batch/SourceAdmission.h"
#include "batch/Treatment.h"
#include "batch/UpToDate.h"
#include "batch/VerifyOutput.h"
#include "batch/WriteOutput.h"
#include "coder/FileFormat.h"
#include "log/SystemReason.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <cerrno>

namespace {

// An earlier output is an encrypted file: the signature and a header the loader reads. A source
// that merely shares its name, or starts like one, is not.
bool IsEarlierOutput(const DiskInterface& disk, const Destination& destination) {
  std::uint8_t start[FileFormat::kBodyOffset];
  const Result<std::size_t> got = disk.ReadOutputStart(PlaceOf(destination), &destination.status, start, sizeof start);
  return got && FileFormat::IsEncryptedFile(start, *got);
}

// Whether the existing regular file at the destination may be a source, which no output ever
// replaces. Inside the source tree any file the run would encrypt may be one. A single file's
// destination may be one when its name is on the encrypt list: `lspencrypt -O *.lsp` with two
// files makes the second the first one's destination. An empty file holds nothing to lose.
bool MayBeASource(const RunContext& run, const Destination& destination, bool encrypt) {
  const BatchOptions& options = run.options;
  if (IsSingleFileSource(options.source)) {
    if (destination.status.size == 0 || TreatmentOf(options, destination.path) != Treatment::kEncrypt) return false;
  } else if (!run.destinationInsideSource || !encrypt) {
    return false;
  }
  return !IsEarlierOutput(*run.disk, destination);
}

}  // namespace

void ProcessFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file) {
  const BatchOptions& options = run.options;
  if (options.verify) return VerifyFileEntry(run, logger, directories, file);
  SourceFile input;
  input.path = directories.sourcePath + file.name;
  const SourcePlace place{directories.source.get(), file.nativeName, input.path};
  FileStatus looked = file.status;
  if (!file.looked) {
    // -U decides by the source's status, mostly without reading it; otherwise the file is read
    // anyway, and opening it tells its status.
    Status opened;
    if (options.update) {
      const Result<FileStatus> look = run.disk->LookAtSource(place);
      if (look) {
        looked = *look;
      } else {
        opened = look.Why();
      }
    } else {
      opened = OpenSource(*directories.source, file.nativeName, &file.status, options.dryRun, input);
    }
    if (!opened) return ReportUnreachable(logger, Messages::kCannotOpenForReading, input.path, opened.Why());
    if (input.file.IsOpen()) looked = input.status;
    if (!AdmitSource(run, logger, input.path, looked)) return;
  }
  const Destination destination = LookAtDestination(*run.disk, directories.destination, file.destinationNativeName,
                                                    directories.destinationPath + file.destinationName);
  const auto contentMatches = [&] {
    SourceFile source;
    return OpenSource(*directories.source, file.nativeName, &looked, true, source) &&
           OutputHoldsSource(run, source, destination, file.encrypt);
  };
  if (options.update && DestinationIsUpToDate(run, place, looked, destination, file.encrypt, contentMatches)) {
    logger.Report(Messages::kUpToDate, destination.path);
    return;
  }
  // Before anything is created for it: a file that cannot be read gets no destination directory.
  if (!input.file.IsOpen()) {
    if (Status opened = OpenSource(*directories.source, file.nativeName, &looked, options.dryRun, input); !opened) {
      logger.Report(Messages::kCannotOpenForReading, input.path, SystemReason(opened.Error()));
      return;
    }
  }
  WriteOutput(run, logger, input, destination, file.encrypt);
}

bool EntryOfPaths(const wxString& source, const wxString& destination, bool encrypt, Logger& logger,
                  DirectoryPair& directories, ListedFile& file) {
  std::string sourceNative;
  if (!ToNativePath(source, sourceNative)) {
    logger.Report(Messages::kCannotOpenForReading, source, SystemReason(EILSEQ));
    return false;
  }
  auto working = std::make_shared<CDirectory>();
  working->OpenWorking();
  file.name = source;
  file.nativeName = sourceNative;
  file.encrypt = encrypt;
  // A look that fails leaves no status: opening the source looks again and tells why.
  file.status = working->Look(sourceNative, true).ValueOr(FileStatus());
  directories.source = working;
  directories.sourcePath.clear();
  file.destinationName = destination;
  directories.destinationPath.clear();
  directories.destination.reset();
  std::string destinationNative;
  if (ToNativePath(destination, destinationNative)) {
    std::string directory;
    SplitNativePath(destinationNative, directory, file.destinationNativeName);
    directories.destination = std::make_shared<COutputDirectory>(directory, false);
  }
  return true;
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
  // A directory there is not replaced: the write meets it and says so.
  const bool exists = destination.present && !destination.status.isDirectory;
  // First, so that a file this run wrote is named as such whatever else would refuse it.
  if (run.outputs != nullptr &&
      !run.outputs->Take(destination.path, exists ? &destination.status : nullptr, destination.directory)) {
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

