#include "batch/VerifyOutput.h"

#include "batch/CompareOutput.h"
#include "batch/SourceAndDestination.h"
#include "batch/SourceAdmission.h"
#include "coder/FileFormat.h"
#include "log/SystemReason.h"
#include "platform/SourceFile.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace {

// Checks the output `name` of `directory`, shown as `path`, against the opened source as a run
// with `encrypt` would have written it.
void VerifyOutput(const RunContext& run, Logger& logger, SourceFile& source, COutputDirectory& directory,
                  const std::string& name, const wxString& path, bool encrypt) {
  FileFormat::Kind kind = FileFormat::Kind::kPlain;
  if (encrypt) {
    const Result<FileFormat::Kind> classified = ClassifySource(source);
    if (!classified) {
      logger.Report(Messages::kCannotOpenForReading, source.path, SystemReason(classified.Error()));
      return;
    }
    kind = *classified;
  }
  // A run refuses it, so there is no output to check.
  if (kind == FileFormat::Kind::kInvalidHeader) {
    logger.Report(Messages::kInvalidHeader, source.path, Messages::kReasonInvalidHeader);
    return;
  }
  FileStatus opened;
  Result<CInputFile> opening = directory.OpenEntryForReading(name, opened);
  if (!opening) {
    const int error = opening.Error();
    switch (error) {
      case ENOENT:
        return logger.Report(Messages::kMissing, path);
      case ELOOP:
      case FileError::kLink:
        return logger.Report(Messages::kDoesNotMatch, path, wxT("it is a link, which is not followed"));
      case EISDIR:
        return logger.Report(Messages::kDoesNotMatch, path, wxT("it is a directory"));
      case FileError::kNotRegular:
        return logger.Report(Messages::kDoesNotMatch, path, wxT("it is not a regular file"));
      default:
        return logger.Report(Messages::kCannotOpenForReading, path, SystemReason(error));
    }
  }
  // A run refuses to write a source onto itself.
  if (IsSameFile(opened, source.status)) {
    logger.Report(Messages::kSameFile, source.path, Messages::kReasonSameFile);
    return;
  }
  CInputFile& output = *opening;
  const bool decrypt = encrypt && kind == FileFormat::Kind::kPlain;
  const Result<Verdict> compared = CompareOutput(run, source, output, opened, path, decrypt);
  const Verdict verdict = compared.ValueOr(Verdict());
  // An empty body matches under any key and tells nothing.
  if (decrypt && verdict.bodiesCompared && source.status.size > 0 && run.verified != nullptr) {
    ++run.verified->compared;
    if (verdict.firstDifference == static_cast<std::int64_t>(FileFormat::kBodyOffset)) ++run.verified->fromFirstByte;
  }
  if (!compared) {
    // The file that could not be read.
    logger.Report(Messages::kCannotOpenForReading, compared.Why().path, SystemReason(compared.Error()));
  } else if (!IsUnchanged(source.file, source.status)) {
    // Whatever was found, it is not about one version of the source.
    ReportWithReasonAt(logger, Messages::kDoesNotMatch, path, source.path, Messages::kReasonChangedWhileRead);
  } else if (!IsUnchanged(output, opened)) {
    logger.Report(Messages::kDoesNotMatch, path, Messages::kReasonChangedWhileRead);
  } else if (verdict.kind == Verdict::Kind::kDiffers) {
    logger.Report(Messages::kDoesNotMatch, path, verdict.reason);
  } else {
    logger.Report(Messages::kVerified, path);
  }
}

}  // namespace

void VerifyFileEntry(const RunContext& run, Logger& logger, const DirectoryPair& directories, const ListedFile& file) {
  SourceFile source;
  source.path = directories.sourcePath + file.name;
  // Read without leaving a trace where the system allows it: a check changes nothing.
  if (Status opened = OpenSource(*directories.source, file.nativeName, &file.status, true, source); !opened) {
    if (!file.looked) return ReportUnreachable(logger, Messages::kCannotOpenForReading, source.path, opened.Why());
    logger.Report(Messages::kCannotOpenForReading, source.path, SystemReason(opened.Error()));
    return;
  }
  // A file the walk handed over unlooked is taken or left out by what was opened.
  if (!file.looked && !AdmitSource(run, logger, source.path, source.status)) return;
  const wxString path = directories.destinationPath + file.destinationName;
  // A destination path without a native form (see EntryOfPaths).
  if (directories.destination == nullptr) {
    logger.Report(Messages::kCannotOpenForReading, path, SystemReason(EILSEQ));
    return;
  }
  VerifyOutput(run, logger, source, *directories.destination, file.destinationNativeName, path, file.encrypt);
}
