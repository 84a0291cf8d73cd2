#include "batch/WriteOutput.h"

#include "batch/CopyFile.h"
#include "batch/FileEntry.h"
#include "batch/ShownPath.h"
#include "coder/Coder.h"
#include "coder/FileFormat.h"
#include "log/SystemReason.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Whether the run may ask which file this output became: a later source that maps to the same
// entry is told apart by it (CRunOutputs), after a look at the destination. In a directory that
// was not there when the run first looked at it nothing is looked at (only this run can have put
// a file there), and two sources meet at one name only where names fold, which the run tells by
// the folded path: there the new file need not be looked at.
bool IdentityWanted(const RunContext& run, const Destination& destination) {
  if (run.outputs == nullptr) return false;
  if (destination.directory == nullptr) return true;
  const Result<bool> existed = destination.directory->Look();
  return !existed || *existed;
}

OutputPolicy PolicyFor(const RunContext& run, const SourceFile& source, const Destination& destination) {
  const BatchOptions& options = run.options;
  OutputPolicy policy;
  policy.learnIdentity = IdentityWanted(run, destination);
  // Without -O, or -U for a changed source, one that appears meanwhile, written by another run,
  // is left alone.
  policy.replaceExisting = options.overwrite || options.update;
  policy.sourcePermissions = source.status.permissions;
  // So that a later -U run can tell the output is up to date.
  if (options.update) policy.modified = &source.status.modified;
  policy.destinationAbsent = !destination.present;
  if (destination.present) policy.existing = &destination.status;
  return policy;
}

// What a destination that exists by the time of the commit is: a file this run has written, or
// one that someone else put there since it was looked at.
bool WrittenByThisRun(const RunContext& run, const Destination& destination) {
  if (run.outputs == nullptr) return false;
  const Result<FileStatus> now = run.disk->LookAtPath(destination.path);
  return now && run.outputs->Contains(destination.path, *now, destination.directory);
}

// `started`: the destination was made ready for writing (opened, or with -N checked), and the
// failure came after.
void ReportFailure(const RunContext& run, Logger& logger, bool copy, bool started, const SourceFile& source,
                   const Destination& destination, const Status& result) {
  const int error = result.Error();
  if (error == EEXIST) {
    if (WrittenByThisRun(run, destination)) {
      logger.Report(Messages::kWrittenThisRun, destination.path, Messages::kReasonWrittenThisRun);
    } else {
      logger.Report(Messages::kWillNotProcess, destination.path);
    }
  } else if (error == FileError::kNotRegular) {
    logger.Report(Messages::kNotRegularDestination, destination.path, SystemReason(error));
  } else if (error == FileError::kChangedWhileRead) {
    logger.Report(copy ? Messages::kCannotCopy : Messages::kCouldNotEncrypt, source.path,
                  Messages::kReasonChangedWhileRead);
  } else if (copy && !started) {
    logger.Report(Messages::kCannotOpen, destination.path, SystemReason(error));
  } else {
    // The event is about the source either way; the reason names what the system refused.
    ReportWithReasonAt(logger, copy ? Messages::kCannotCopy : Messages::kCouldNotEncrypt, source.path,
                       result.Why().path, SystemReason(error));
  }
}

// A failure of reading the source, or a source that changed meanwhile, is the source's; any other,
// the destination's.
Status PlacedAt(Status written, const SourceFile& source, const Destination& destination) {
  const bool reading = source.file.Failed() || written.Error() == FileError::kChangedWhileRead;
  return std::move(written.At(reading ? source.path : destination.path));
}

Status Encrypt(const RunContext& run, SourceFile& source, const Destination& destination,
               const OutputPolicy& policy) {
  CCoder coder(run.settings, run.draws, run.cycle);
  coder.DeriveKeysFrom(run.derivation);
  coder.ShareBodyThreads(run.bodyThreads);
  const SourceHead head{source.head.data(), source.headSize};
  Status written = coder.EncryptFile(source.file, *destination.directory, destination.name, policy, &source.status,
                                     source.headRead ? &head : nullptr);
  if (written && run.outputs != nullptr && policy.learnIdentity)
    run.outputs->Add(destination.path, coder.Written(), destination.directory);
  return PlacedAt(std::move(written), source, destination);
}

// Copies into `output`, opened for the destination.
Status Copy(const RunContext& run, SourceFile& source, const Destination& destination, const OutputPolicy& policy,
            CAtomicFile& output) {
  const SourceHead head{source.head.data(), source.headSize};
  Status written = CopyContents(source.file, source.status, output, source.headRead ? &head : nullptr);
  written = PlacedAt(std::move(written), source, destination);
  source.file.Close();
  if (written && run.outputs != nullptr && policy.learnIdentity)
    run.outputs->Add(destination.path, output.Written(), destination.directory);
  return written;
}

}  // namespace

void WriteOutput(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                 bool encrypt) {
  if (IsSourceItself(*run.disk, destination, source.status)) {
    logger.Report(Messages::kSameFile, source.path, Messages::kReasonSameFile);
    return;
  }
  FileFormat::Kind kind = FileFormat::Kind::kPlain;
  if (encrypt) {
    const Result<FileFormat::Kind> classified = ClassifySource(source);
    if (!classified) {
      logger.Report(Messages::kCouldNotEncrypt, source.path, SystemReason(classified.Error()));
      return;
    }
    kind = *classified;
  }
  // Shipped as it is, no loader could read it.
  if (kind == FileFormat::Kind::kInvalidHeader) {
    logger.Report(Messages::kInvalidHeader, source.path, Messages::kReasonInvalidHeader);
    return;
  }
  if (!CheckOverwrite(run, destination, encrypt, logger)) return;
  const bool copy = !encrypt || kind == FileFormat::Kind::kEncrypted;
  if (encrypt && copy) logger.Report(Messages::kAlreadyEncrypted, source.path);
  WriteChecked(run, logger, source, destination, copy);
}

namespace {

// The first output into a directory clears what runs killed outright left there; a run that
// writes nothing there looks at nothing.
void RemoveLeftovers(const RunContext& run, Logger& logger, const Destination& destination) {
  if (!destination.named || destination.directory == nullptr) return;
  const bool dryRun = run.options.dryRun;
  const std::vector<std::string> names = destination.directory->RemoveLeftovers(dryRun, run.started);
  if (names.empty()) return;
  // Shown beside the destination as the user named it: "a.des" has no directory to show.
  const wxFileName file(destination.path);
  const wxString directory = file.GetPath(wxPATH_GET_VOLUME).empty() ? wxString() : PathWithSeparator(file);
  for (const std::string& name : names) {
    wxString shown;
    NameFromNative(name, shown);
    logger.Report(dryRun ? Messages::kWouldRemoveLeftover : Messages::kRemovedLeftover, directory + shown);
  }
}

// What comes before writing, or with -N instead of it, without a word: the destination's look,
// and the checks of opening it; a copy opens `output` here.
Status Start(const RunContext& run, const Destination& destination, const OutputPolicy& policy, bool copy,
             CAtomicFile& output) {
  if (!destination.named) return Fail(EILSEQ, destination.path);
  if (!destination.look) return Status(destination.look).At(destination.path);
  if (run.options.dryRun) {
    return CAtomicFile::CheckDestination(*destination.directory, destination.name, policy).At(destination.path);
  }
  if (!copy) return Status();
  return output.Open(*destination.directory, destination.name, policy).At(destination.path);
}

}  // namespace

void WriteChecked(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                  bool copy) {
  RemoveLeftovers(run, logger, destination);
  const OutputPolicy policy = PolicyFor(run, source, destination);
  CAtomicFile output;
  Status result = Start(run, destination, policy, copy, output);
  const bool started = result.Ok();
  if (started && !run.options.dryRun) {
    result = copy ? Copy(run, source, destination, policy, output) : Encrypt(run, source, destination, policy);
  }
  if (result) {
    logger.Report(run.options.dryRun ? (copy ? Messages::kWouldCopy : Messages::kWouldEncrypt)
                                     : (copy ? Messages::kCopied : Messages::kEncrypted),
                  source.path);
    return;
  }
  // Given back before the failure is told: what appeared at the destination meanwhile is no file
  // of this source's, and another source that maps to it may write it now.
  if (run.outputs != nullptr) run.outputs->Release(destination.path);
  ReportFailure(run, logger, copy, started, source, destination, result);
}
