#pragma once

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "coder/FileFormat.h"
#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <wx/string.h>

#include <array>
#include <cstdint>

// What comparing an output with its source found.
struct Verdict {
  enum class Kind { kMatch, kDiffers };
  Kind kind = Kind::kMatch;
  wxString reason;   // kDiffers: what differs, for a reason line
  // The bodies were read side by side (sizes and header were right), and where they first
  // differ: the offset in the output, -1 when they do not.
  bool bodiesCompared = false;
  std::int64_t firstDifference = -1;
  // The output's per-file key bytes, as its header holds them, once the header was read (with
  // `decrypt`).
  std::array<std::uint8_t, FileFormat::kPerFileKeySize> perFileKey{};
};

// Reads the opened source and the output side by side, once, in pieces. With `decrypt` the
// output is the source's encryption: its header must be one the loader reads and its body
// decrypt, with the run's settings, to the source; without, it equals the source byte for byte.
// `opened` is what the output's open saw, `outputPath` its shown path. A failure to read either
// file is placed at that file's shown path. --verify and -U ask it.
Result<Verdict> CompareOutput(const RunContext& run, SourceFile& source, CInputFile& output, const FileStatus& opened,
                              const wxString& outputPath, bool decrypt);
