#include "batch/FileEntry.h"

#include "batch/CopyFile.h"
#include "coder/Coder.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

wxFileName Join(const wxFileName& directory, const wxString& name) {
  return wxFileName(directory.GetPath(wxPATH_GET_VOLUME), name);
}

}  // namespace

void ProcessFileEntry(const BatchOptions& options, Logger& logger, const wxFileName& sourceDirectory,
                      const wxFileName& destinationDirectory, const wxString& name) {
  const wxFileName source = Join(sourceDirectory, name);
  const wxFileName destination = Join(destinationDirectory, name);
  const bool encrypt = HasListedExtension(source, options.encryptExtensions);
  if (!encrypt && !HasListedExtension(source, options.copyExtensions)) return;
  if (!CheckOverwrite(options, destination, logger)) return;
  // A failure to create it shows in the write that follows. Another run may create it at the
  // same moment, which is as good.
  std::string directory;
  if (ToNativePath(destination.GetPath(wxPATH_GET_VOLUME), directory)) MakeDirectoryTree(directory.c_str());
  if (encrypt) {
    EncryptOneFile(logger, source.GetFullPath(), destination.GetFullPath(), options.overwrite);
  } else {
    CopyOneFile(source, destination, logger, options.overwrite);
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
  logger.Report(Messages::kWillNotProcess, destination.GetFullPath());
  return false;
}

void EncryptOneFile(Logger& logger, const wxString& sourcePath, const wxString& destinationPath,
                    bool replaceExisting) {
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
                  errno == EINVAL ? wxString(Messages::kReasonNotRegular) : SystemReason(errno));
    return;
  }
  if (CCoder::HasSignature(input)) {
    std::fclose(input);
    logger.Report(Messages::kAlreadyEncrypted, sourcePath);
    CopyOneFile(wxFileName(sourcePath), wxFileName(destinationPath), logger, replaceExisting);
    return;
  }
  OutputPolicy policy;
  policy.replaceExisting = replaceExisting;
  policy.sourcePermissions = opened.permissions;
  CCoder coder;
  if (!named) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(EILSEQ));
  } else if (std::fseek(input, 0, SEEK_SET) != 0) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(errno));
  } else if (coder.EncryptFile(input, destination.c_str(), policy, &opened)) {
    logger.Report(Messages::kEncrypted, sourcePath);
  } else if (coder.FailureError() == EEXIST && !replaceExisting) {
    // Another run wrote it since it was checked.
    logger.Report(Messages::kWillNotProcess, destinationPath);
  } else if (coder.SourceChanged()) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, Messages::kReasonChangedWhileRead);
  } else {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, wxString::FromUTF8(coder.FailureReason().c_str()));
  }
  std::fclose(input);
}
