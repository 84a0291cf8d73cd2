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

// How the write ended, whichever way it was made.
struct WriteResult {
  int error = 0;              // 0: written
  bool created = true;        // false: the destination could not even be started
  bool sourceChanged = false;
  bool readFailed = false;    // the error came from reading the source, not from the destination
};

// Whether the run may ask which file this output became: a later source that maps to the same
// entry is told apart by it (CRunOutputs), after a look at the destination. In a directory that
// was not there when the run first looked at it nothing is looked at (only this run can have put
// a file there), and two sources meet at one name only where names fold, which the run tells by
// the folded path: there the new file need not be looked at.
bool IdentityWanted(const RunContext& run, const Destination& destination) {
  if (run.outputs == nullptr) return false;
  bool existed = true;
  return destination.directory == nullptr || destination.directory->Look(existed) != 0 || existed;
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

void ReportFailure(const RunContext& run, Logger& logger, bool copy, const SourceFile& source,
                   const Destination& destination, const WriteResult& result) {
  if (result.error == EEXIST) {
    if (WrittenByThisRun(run, destination)) {
      logger.Report(Messages::kWrittenThisRun, destination.path, Messages::kReasonWrittenThisRun);
    } else {
      logger.Report(Messages::kWillNotProcess, destination.path);
    }
  } else if (result.error == FileError::kNotRegular) {
    logger.Report(Messages::kNotRegularDestination, destination.path, SystemReason(result.error));
  } else if (result.sourceChanged) {
    logger.Report(copy ? Messages::kCannotCopy : Messages::kCouldNotEncrypt, source.path,
                  Messages::kReasonChangedWhileRead);
  } else if (copy && !result.created) {
    logger.Report(Messages::kCannotOpen, destination.path, SystemReason(result.error));
  } else {
    // The event is about the source either way; the reason names what the system refused.
    ReportWithReasonAt(logger, copy ? Messages::kCannotCopy : Messages::kCouldNotEncrypt, source.path,
                       result.readFailed ? source.path : destination.path, SystemReason(result.error));
  }
}

WriteResult Encrypt(const RunContext& run, SourceFile& source, const Destination& destination,
                    const OutputPolicy& policy) {
  CCoder coder(run.settings, run.draws, run.cycle);
  coder.DeriveKeysFrom(run.derivation);
  coder.ShareBodyThreads(run.bodyThreads);
  WriteResult result;
  const SourceHead head{source.head.data(), source.headSize};
  if (coder.EncryptFile(source.file, *destination.directory, destination.name, policy, &source.status,
                        source.headRead ? &head : nullptr)) {
    if (run.outputs != nullptr && policy.learnIdentity)
      run.outputs->Add(destination.path, coder.Written(), destination.directory);
    return result;
  }
  result.sourceChanged = coder.SourceChanged();
  if (!result.sourceChanged) result.error = coder.FailureError();
  result.readFailed = source.file.Failed();
  return result;
}

WriteResult Copy(const RunContext& run, SourceFile& source, const Destination& destination,
                 const OutputPolicy& policy) {
  CAtomicFile output;
  WriteResult result;
  result.created = output.Open(*destination.directory, destination.name, policy);
  const SourceHead head{source.head.data(), source.headSize};
  const CopyOutcome outcome = result.created ? CopyContents(source.file, source.status, output,
                                                            source.headRead ? &head : nullptr)
                                             : CopyOutcome{output.Error(), false};
  result.readFailed = source.file.Failed();
  source.file.Close();
  result.error = outcome.error;
  result.sourceChanged = outcome.sourceChanged;
  if (result.error == 0 && run.outputs != nullptr && policy.learnIdentity)
    run.outputs->Add(destination.path, output.Written(), destination.directory);
  return result;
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
    if (const int error = ClassifySource(source, kind)) {
      logger.Report(Messages::kCouldNotEncrypt, source.path, SystemReason(error));
      return;
    }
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

// The write, or with -N the checks before it, without a word.
WriteResult Attempt(const RunContext& run, SourceFile& source, const Destination& destination, bool copy) {
  WriteResult result;
  result.created = false;
  if (!destination.named) {
    result.error = EILSEQ;
  } else if (destination.lookError != 0) {
    result.error = destination.lookError;
  }
  if (result.error != 0) return result;
  const OutputPolicy policy = PolicyFor(run, source, destination);
  if (run.options.dryRun) {
    result.error = CAtomicFile::CheckDestination(*destination.directory, destination.name, policy);
    return result;
  }
  return copy ? Copy(run, source, destination, policy) : Encrypt(run, source, destination, policy);
}

}  // namespace

void WriteChecked(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                  bool copy) {
  RemoveLeftovers(run, logger, destination);
  const WriteResult result = Attempt(run, source, destination, copy);
  if (result.error == 0 && !result.sourceChanged) {
    logger.Report(run.options.dryRun ? (copy ? Messages::kWouldCopy : Messages::kWouldEncrypt)
                                     : (copy ? Messages::kCopied : Messages::kEncrypted),
                  source.path);
    return;
  }
  // Given back before the failure is told: what appeared at the destination meanwhile is no file
  // of this source's, and another source that maps to it may write it now.
  if (run.outputs != nullptr) run.outputs->Release(destination.path);
  ReportFailure(run, logger, copy, source, destination, result);
}
