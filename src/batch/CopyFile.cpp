#include "batch/CopyFile.h"

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "batch/WriteOutput.h"
#include "coder/SourceChunks.h"
#include "log/CountingLogger.h"
#include "platform/SourceFile.h"

#include <cerrno>

CopyOutcome CopyContents(std::FILE* input, const FileStatus& opened, CAtomicFile& output, const SourceHead* head) {
  char buffer[32 * 1024];
  CSourceChunks source(input, &opened, head);
  for (;;) {
    std::size_t got = 0;
    if (const int error = source.ReadNext(buffer, sizeof buffer, got)) return CopyOutcome{error, false};
    if (got == 0) break;
    if (!output.Write(buffer, got)) return CopyOutcome{output.Error(), false};
  }
  if (!IsUnchanged(input, opened)) return CopyOutcome{0, true};
  return CopyOutcome{output.Commit() ? 0 : output.Error(), false};
}

namespace {

// A copy needs nothing of the engine.
class CNoDraws final : public CDrawSource {
 public:
  bool Draw(std::uint16_t& /*value*/) override { return false; }
};

}  // namespace

bool CopyOneFile(const wxFileName& source, const wxFileName& destination, Logger& logger, const OutputRules& rules) {
  SourceFile input;
  if (const int error = OpenSource(source.GetFullPath(), input)) {
    logger.Report(Messages::kCannotOpen, input.path, SystemReason(error));
    return false;
  }
  BatchOptions options;
  options.overwrite = rules.replaceExisting;
  options.dryRun = rules.dryRun;
  options.update = rules.keepSourceTime;
  const LoaderSettings settings;
  CNoDraws draws;
  const RunContext run{options, settings, nullptr, draws};
  const Destination output = LookAtDestination(destination.GetFullPath());
  if (IsSourceItself(output, input.status)) {
    logger.Report(Messages::kSameFile, input.path, Messages::kReasonSameFile);
    return false;
  }
  CCountingLogger counted(logger);
  WriteChecked(run, counted, input, output, true);
  return counted.Counts().copied > 0;
}
