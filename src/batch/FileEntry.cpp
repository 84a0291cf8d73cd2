#include "batch/FileEntry.h"

#include "batch/CopyFile.h"
#include "coder/Coder.h"
#include "platform/Platform.h"

#include <wx/filefn.h>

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
  // A failure to create it shows in the write that follows.
  const wxString directory = destination.GetPath(wxPATH_GET_VOLUME);
  if (!wxDirExists(directory)) wxFileName::Mkdir(directory, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  if (encrypt) {
    EncryptOneFile(logger, source.GetFullPath(), destination.GetFullPath());
  } else {
    CopyOneFile(source, destination, logger);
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

void EncryptOneFile(Logger& logger, const wxString& sourcePath, const wxString& destinationPath) {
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
  // Opened once, without a stream buffer: the signature test reads 31 bytes, then the
  // encryption reads whole chunks from the start.
  std::FILE* input = OpenFile(source.c_str(), "rb");
  if (input == nullptr) {
    logger.Report(Messages::kCannotOpenForReading, sourcePath, SystemReason(errno));
    return;
  }
  std::setvbuf(input, nullptr, _IONBF, 0);
  if (CCoder::HasSignature(input)) {
    std::fclose(input);
    logger.Report(Messages::kAlreadyEncrypted, sourcePath);
    CopyOneFile(wxFileName(sourcePath), wxFileName(destinationPath), logger);
    return;
  }
  CCoder coder;
  if (!named) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(EILSEQ));
  } else if (std::fseek(input, 0, SEEK_SET) != 0) {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, SystemReason(errno));
  } else if (coder.EncryptFile(input, destination.c_str())) {
    logger.Report(Messages::kEncrypted, sourcePath);
  } else {
    logger.Report(Messages::kCouldNotEncrypt, sourcePath, wxString::FromUTF8(coder.FailureReason().c_str()));
  }
  std::fclose(input);
}
