#include "batch/FileEntry.h"

#include "batch/CopyFile.h"
#include "coder/Coder.h"
#include "coder/FileFormat.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

wxString PathWithSeparator(const wxFileName& directory) {
  wxString path = directory.GetPath(wxPATH_GET_VOLUME);
  if (!path.EndsWith(wxFileName::GetPathSeparator())) path += wxFileName::GetPathSeparator();
  return path;
}

namespace {

std::string NativeOrEmpty(const wxString& path) {
  std::string native;
  return ToNativePath(path, native) ? native : std::string();
}

// With a separator at its end, like the path it belongs to; empty when the path has no native form.
std::string NativeWithSeparator(const wxString& path) {
  std::string native = NativeOrEmpty(path);
  if (!native.empty() && native.back() != kNativeSeparator) native += kNativeSeparator;
  return native;
}

}  // namespace

DirectoryPair::DirectoryPair(const wxFileName& source, const wxFileName& destination)
    : sourcePath(PathWithSeparator(source)),
      destinationPath(PathWithSeparator(destination)),
      sourceNative(NativeWithSeparator(sourcePath)),
      destinationNative(NativeWithSeparator(destinationPath)),
      destinationNamed(!destinationNative.empty()),
      output(NativeOrEmpty(destination.GetPath(wxPATH_GET_VOLUME))) {}

void ProcessFileEntry(const RunContext& run, Logger& logger, DirectoryPair& directories, const ListedFile& file) {
  const BatchOptions& options = run.options;
  const wxString destinationPath = directories.destinationPath + file.name;
  const Destination destination = directories.destinationNamed
                                      ? LookAtDestination(destinationPath, directories.destinationNative + file.nativeName)
                                      : LookAtDestination(destinationPath);
  SourceFile input;
  input.path = directories.sourcePath + file.name;
  input.native = directories.sourceNative + file.nativeName;
  if (options.update && destination.looked && IsUpToDate(file.status, input.native, destination.status, file.encrypt)) {
    logger.Report(Messages::kUpToDate, destination.path);
    return;
  }
  // Before anything is created for it: a file that cannot be read gets no destination directory.
  if (!OpenSource(input, &file.status)) {
    logger.Report(Messages::kCannotOpenForReading, input.path, SourceOpenReason(errno));
    return;
  }
  if (!CheckOverwrite(options, destination, logger)) return;
  // A failure to create it shows in the write that follows. Another run may create it at the
  // same moment, which is as good.
  COutputDirectory* directory = !options.dryRun && directories.output.Make() ? &directories.output : nullptr;
  if (file.encrypt) {
    EncryptOpenedFile(run, logger, input, destination, directory);
  } else {
    CopyOpenedFile(input, destination, logger, RulesFor(options), directory);
  }
}

bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions) {
  const wxString extension = file.GetExt();
  for (const wxString& listed : extensions) {
    if (extension.CmpNoCase(listed) == 0) return true;
  }
  return false;
}

bool CheckOverwrite(const BatchOptions& options, const Destination& destination, Logger& logger) {
  if (!destination.Exists()) return true;
  if (options.overwrite) {
    logger.Report(Messages::kWillOverwrite, destination.path);
    return true;
  }
  // Only a destination that is not up to date gets this far.
  if (options.update) return true;
  logger.Report(Messages::kWillNotProcess, destination.path);
  return false;
}

bool IsUpToDate(const FileStatus& source, const std::string& nativeSource, const FileStatus& destination,
                bool encrypt) {
  if (!destination.isRegular) return false;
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

void EncryptOpenedFile(const RunContext& run, Logger& logger, SourceFile& source, const Destination& destination,
                       COutputDirectory* outputDirectory) {
  const OutputRules rules = RulesFor(run.options);
  if (destination.IsSourceItself(source.status)) {
    logger.Report(Messages::kSameFile, source.path, Messages::kReasonSameFile);
    return;
  }
  if (CCoder::HasSignature(source.file.get())) {
    logger.Report(Messages::kAlreadyEncrypted, source.path);
    CopyOpenedFile(source, destination, logger, rules, outputDirectory);
    return;
  }
  if (!destination.named) {
    logger.Report(Messages::kCouldNotEncrypt, source.path, SystemReason(EILSEQ));
    return;
  }
  if (rules.dryRun) {
    logger.Report(Messages::kWouldEncrypt, source.path);
    return;
  }
  const OutputPolicy policy = PolicyFor(rules, source.status, destination.absent, outputDirectory);
  CCoder coder(run.settings, run.draws, run.cycle);
  if (coder.EncryptFile(source.file.get(), destination.native.c_str(), policy, &source.status)) {
    logger.Report(Messages::kEncrypted, source.path);
  } else if (coder.FailureError() == EEXIST && !rules.replaceExisting) {
    // Another run wrote it since it was checked.
    logger.Report(Messages::kWillNotProcess, destination.path);
  } else if (coder.SourceChanged()) {
    logger.Report(Messages::kCouldNotEncrypt, source.path, Messages::kReasonChangedWhileRead);
  } else {
    logger.Report(Messages::kCouldNotEncrypt, source.path, wxString::FromUTF8(coder.FailureReason().c_str()));
  }
}
