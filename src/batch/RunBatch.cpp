#include "batch/RunBatch.h"

#include "batch/DirectoryWalk.h"
#include "batch/FileEntry.h"

#include <wx/datetime.h>
#include <wx/longlong.h>

#include <string>

void RunBatch(BatchOptions& options, Logger& logger) {
  // Whole seconds: the same clock reading is the walk's cut-off and the start of the elapsed time.
  const wxDateTime runStart = wxDateTime::Now();
  if (IsSingleFileSource(options.source)) {
    if (CheckOverwrite(options, wxFileName(options.destination), logger))
      EncryptOneFile(logger, options.source.GetFullPath(), options.destination.GetFullPath());
  } else {
    NormalizePath(options.source);
    NormalizePath(options.destination);
    logger.Info(wxT("Source directory: ") + options.source.GetFullPath());
    logger.Info(wxT("Destionation directory: ") + options.destination.GetFullPath() + wxT("\n"));
    const wxFileName destination = options.destination;
    ListFiles(options.source, options, logger, destination, runStart);
    if (options.recursive) {
      WalkPath walkPath;
      std::string native;
      FileStatus root;
      if (ToNativePath(options.source.GetPath(wxPATH_GET_VOLUME), native) && GetFileStatus(native.c_str(), root))
        walkPath.push_back(root.identity);
      ListSubdirectories(options.source, logger, options, destination, runStart, 0, walkPath);
    }
  }
  const wxDateTime runEnd = wxDateTime::Now();
  const wxLongLong elapsed = (runEnd.GetValue() - runStart.GetValue()) / 1000;
  logger.Info(wxT("\nEncryption process ended in ") + elapsed.ToString() + wxT(" seconds."));
}
