#include "batch/RunBatch.h"

#include "batch/DirectoryWalk.h"
#include "batch/FileEntry.h"

#include <chrono>
#include <string>

namespace {

bool IdentityOf(const wxFileName& directory, FileIdentity& identity) {
  std::string native;
  FileStatus status;
  if (!ToNativePath(directory.GetPath(wxPATH_GET_VOLUME), native) || !GetFileStatus(native.c_str(), status))
    return false;
  identity = status.identity;
  return true;
}

void WalkDirectory(const BatchOptions& options, Logger& logger, const FileTime& runStart) {
  wxFileName source = options.source;
  wxFileName destination = options.destination;
  NormalizePath(source);
  NormalizePath(destination);
  logger.Report(Messages::kSourceDirectory, source.GetFullPath());
  logger.Report(Messages::kDestinationDirectory, destination.GetFullPath());
  logger.Info(wxEmptyString);

  Walk walk{options, logger, runStart, false, FileIdentity(), {}};
  walk.hasDestinationRoot = IdentityOf(destination, walk.destinationRoot);
  ListFiles(walk, source, destination);
  if (options.recursive) {
    FileIdentity root;
    if (IdentityOf(source, root)) walk.path.push_back(root);
    ListSubdirectories(walk, source, destination, 0);
  }
}

}  // namespace

void RunBatch(const BatchOptions& options, Logger& logger) {
  // The cut-off for the walk, at the file system's precision; the elapsed time comes from a
  // clock that no adjustment of the system time can turn back.
  const FileTime runStart = CurrentFileTime();
  const auto started = std::chrono::steady_clock::now();
  if (IsSingleFileSource(options.source)) {
    if (CheckOverwrite(options, options.destination, logger))
      EncryptOneFile(logger, options.source.GetFullPath(), options.destination.GetFullPath(), options.overwrite);
  } else {
    WalkDirectory(options, logger, runStart);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  logger.Info(SummaryLine(logger.Counts()));
  logger.Info(wxEmptyString);
  logger.Info(Messages::kClosingStart + wxString::Format(wxT("%lld"), static_cast<long long>(elapsed.count())) +
              Messages::kClosingEnd);
}
