#pragma once
// Which files a directory run takes as sources, asked of each file the walk listed once its
// status is known, whether the walk looked at it or the worker that took it opened it.

#include "batch/RunContext.h"
#include "log/Logger.h"
#include "platform/FileStatus.h"
#include "platform/Result.h"

#include <wx/string.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

// With --delete, every file taken as a source, by device and inode: a link in the source tree
// may lead into the destination tree, and what it leads to there is a source, never a stale
// output. Filled by the workers, read once they are done.
struct SourceIdentities {
  std::mutex mutex;
  std::set<std::pair<std::uint64_t, std::uint64_t>> files;
};

// Changed after the run started, or the run's own output: left out.
bool ChangedAfterStart(const RunContext& run, const FileStatus& status);

// True when the file shown as `path`, of `status` (links followed), is taken as a source: a
// regular file not changed since the run started. Otherwise the line that says why is reported.
bool AdmitSource(const RunContext& run, Logger& logger, const wxString& path, const FileStatus& status);

// A look at or an opening of a listed source that failed, reported as such.
void ReportUnreachable(Logger& logger, const Message& message, const wxString& path, const Failure& why);
