#include "app/PrepareDestination.h"

#include "batch/ShownPath.h"
#include "log/ArgumentMessages.h"
#include "log/ConsoleLine.h"
#include "log/ConsoleLogger.h"
#include "log/SystemReason.h"
#include "platform/DirectoryTree.h"
#include "platform/NativePath.h"
#include "platform/PathKind.h"

#include <cerrno>
#include <string>

namespace {

void PrintError(const wxString& message) { WriteConsoleLine(stderr, "", message); }

}  // namespace

int PrepareDestinationDirectory(const BatchOptions& options) {
  // A check finds a missing destination file by file; it never makes one.
  if (IsSingleFileSource(options.source) || options.verify) return 0;
  const wxString path = options.destination.GetPath(wxPATH_GET_VOLUME);
  std::string native;
  const bool representable = ToNativePath(path, native);
  if (representable && KindOfPath(path) != PathKind::kNothing && !IsWritableDirectory(native.c_str())) {
    PrintError(ArgumentMessages::kNotWritableDirectory + options.destination.GetFullPath());
    return 1;
  }
  // A dry run decides as the run does, making nothing. Another run may create it at the same
  // moment, which is as good.
  const Status made = !representable   ? Status(Fail(EILSEQ))
                     : options.dryRun ? CheckDirectoryTree(native.c_str())
                                      : CreateDirectoryTree(native.c_str());
  if (!made) {
    PrintError(ArgumentMessages::kCannotMakeDirectory + options.destination.GetFullPath());
    // The reason, as for every failure, names the directory that could not be made.
    PrintError(kProgramPrefix + PathWithoutSeparator(options.destination.GetFullPath()) + wxT(": ") +
               SystemReason(made.Error()));
    return 1;
  }
  return 0;
}
