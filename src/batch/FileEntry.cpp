#include "batch/FileEntry.h"

#include "batch/CopyFile.h"
#include "coder/Coder.h"
#include "coder/FileFormat.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

wxFileName Join(const wxFileName& directory, const wxString& name) {
  return wxFileName(directory.GetPath(wxPATH_GET_VOLUME), name);
}

}  // namespace

void ProcessFileEntry(const RunContext& run, Logger& logger, const wxFileName& sourceDirectory,
                      const wxFileName& destinationDirectory, const wxString& name, const FileStatus& sourceStatus,
                      const DirectoryMade& made) {
  const BatchOptions& options = run.options;
  const wxFileName source = Join(sourceDirectory, name);
  const wxFileName destination = Join(destinationDirectory, name);
  const bool encrypt = HasListedExtension(source, options.encryptExtensions);
  if (!encrypt && !HasListedExtension(source, options.copyExtensions)) return;
  std::string nativeSource;
  if (!ToNativePath(source.GetFullPath(), nativeSource)) {
    logger.Report(Messages::kCannotOpenForReading, source.GetFullPath(), SystemReason(EILSEQ));
    return;
  }
  std::string nativeDestination;
  if (options.update && ToNativePath(destination.GetFullPath(), nativeDestination) &&
      IsUpToDate(sourceStatus, nativeSource, nativeDestination, encrypt)) {
    logger.Report(Messages::kUpToDate, destination.GetFullPath());
    return;
  }
  // Before anything is created for it: a file that cannot be read gets no destination directory.
  if (!IsReadable(nativeSource.c_str())) {
    logger.Report(Messages::kCannotOpenForReading, source.GetFullPath(), SystemReason(errno));
    return;
  }
  if (!CheckOverwrite(options, destination, logger)) return;
  // A failure to create it shows in the write that follows. Another run may create it at the
  // same moment, which is as good.
  std::string directory;
  if (!options.dryRun && !*made && ToNativePath(destination.GetPath(wxPATH_GET_VOLUME), directory) &&
      MakeDirectoryTree(directory.c_str()))
    *made = true;
  if (encrypt) {
    EncryptOneFile(run, logger, source.GetFullPath(), destination.GetFullPath());
  } else {
    CopyOneFile(source, destination, logger, RulesFor(options));
  }
}

bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions) {
  const wxString extension = file.GetExt();
  for (const wxString& listed : extensions) {
    if (extension.CmpNoCase(listed) == 0) return true;
  }
  return false;
}

bool CheckOverwrite(const BatchOptions& options, const wxFileName& destination, Logger& logger) {
  if (!destination.FileExists()) return true;
  if (options.overwrite) {
    logger.Report(Messages::kWillOverwrite, destination.GetFullPath());
    return true;
  }
  // Only a destination that is not up to date gets this far.
  if (options.update) return true;
  logger.Report(Messages::kWillNotProcess, destination.GetFullPath());
  return false;
}

bool IsUpToDate(const FileStatus& source, const std::string& nativeSource, const std::string& nativeDestination,
                bool encrypt) {
  FileStatus destination;
  if (!GetFileStatus(nativeDestination.c_str(), destination) || !destination.isRegular) return false;
  if (!(destination.modified == source.modified)) return false;
  if (encrypt && destination.size == source.size + static_cast<std::int64_t>(FileFormat::kBodyOffset)) return true;
  if (destination.size != source.size) return false;
  // The same size: a copy, or an encryption of a source that is itself encrypted and so was
  // copied. Only the source can tell which.
  if (!encrypt) return true;
  FileStatus opened;
  std::FILE* input = OpenSourceFile(nativeSource.c_str(), opened);
  if (input == nullptr) return false;
  const bool encrypted = CCoder::HasSignature(input);
  std::fclose(input);
  return encrypted;
}

void EncryptOneFile(const RunContext& run, Logger& logger, const wxString& sourcePath, const wxString& destinationPath) {
  const OutputRules rules = RulesFor(run.options);
  std::string source;
  std::string destination;
  if (!ToNativePath(sourcePath, source)) {
    logger.Report(Messages::kCannotOpenForReading, sourcePath, SystemReason(EILSEQ));
    return;
  }
  const bool named = ToNativePath(destinationPath, destination);
  if (named && IsSameFile(source.c_str(), destination.c_str())) {
    logger.Report(Messages::kSameFile, sourcePath, Messages::kReasonSameFile);
    return;
  }
  // Opened once, and only if it is a regular file: the signature test reads 31 bytes, then the
  // encryption reads whole chunks from the start.
  FileStatus opened;
  std::FILE* input = OpenSourceFile(source.c_str(), opened);
  if (input == nullptr) {
    logger.Report(Messages::kCannotOpenForReading, sourcePath,
                  SourceOpenReason(errno));
    return;
  }
  if (CCoder::HasSignature(input)) {
    std::fclose(input);
    logger.Report(Messages::kAlreadyEncrypted, sourcePath);
    CopyOneFile(wxFileName(sourcePath), wxFileName(destinationPath), logger, rules);
    return;
  }
  if (rules.dryRun) {
    std::fclose(input);
    logger.Report(named ? Messages::kWouldEncrypt : Messages::kCouldNotEncrypt, sourcePath,
                  named ? wxString() : SystemReason(EILSEQ));
    return;
  }
  const OutputPolicy policy = PolicyFor(rules, opened);
  CCoder coder(run.settings, run.draws, run.cycle);
  if (!named) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(EILSEQ));
  } else if (std::fseek(input, 0, SEEK_SET) != 0) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(errno));
  } else if (coder.EncryptFile(input, destination.c_str(), policy, &opened)) {
    logger.Report(Messages::kEncrypted, sourcePath);
  } else if (coder.FailureError() == EEXIST && !rules.replaceExisting) {
    // Another run wrote it since it was checked.
    logger.Report(Messages::kWillNotProcess, destinationPath);
  } else if (coder.SourceChanged()) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, Messages::kReasonChangedWhileRead);
  } else {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, wxString::FromUTF8(coder.FailureReason().c_str()));
  }
  std::fclose(input);
}
