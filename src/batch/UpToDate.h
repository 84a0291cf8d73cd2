#pragma once
// -U: whether an existing destination already holds what its source gives, so that nothing
// needs writing.

#include "batch/RunContext.h"
#include "batch/SourceAndDestination.h"
#include "platform/FileStatus.h"

#include <functional>

// Whether two modification times name one moment at the precision every system the outputs
// travel to keeps: 100 ns, the unit Windows counts in. A destination written on Windows from a
// Linux source keeps the source's time cut to that unit.
bool SameModificationTime(const FileTime& first, const FileTime& second);

// True when the destination holds what this source gives. With the source's modification time:
// its size plus the encrypted file's header (or its size, for a copy or a source that is already
// encrypted, which only `sourceIsEncrypted` can tell), and an encrypted destination made with the
// current key and tables (and, with -D, the derived per-file key), which only `startMatches` can
// tell (see EncryptedStartMatches). With another time (a fresh checkout gives every source a new
// one) only the contents can tell: `contentMatches` (see OutputHoldsSource).
bool IsUpToDate(const FileStatus& source, const FileStatus& destination, bool encrypt,
                const std::function<bool()>& sourceIsEncrypted, const std::function<bool()>& startMatches,
                const std::function<bool()>& contentMatches);

// True when the encrypted destination's first body block (up to 8 bytes) decrypts, with the
// run's settings, to the first bytes of the source (`looked`: the look at it): two small reads
// tell an output made with another key or other tables, which no loader with the current ones
// reads. Each file is opened, read once at its start and closed, the output first. An empty
// source's output has no body: its header must be valid. With -D the output's per-file key must
// also be the one the whole source gives, which is read through its open directory.
bool EncryptedStartMatches(const RunContext& run, const SourcePlace& source, const FileStatus& looked,
                           const Destination& destination);

// -U's question for one file, asked of the run's disk: IsUpToDate, with the source's encryption
// and the output's start read through it, and `contentMatches` (OutputHoldsSource) for a source
// of another time.
bool DestinationIsUpToDate(const RunContext& run, const SourcePlace& source, const FileStatus& looked,
                           const Destination& destination, bool encrypt, const std::function<bool()>& contentMatches);

// True when the destination, read whole beside the opened source, is what a run would write for
// it (`encrypt`: its encryption, decrypted with the run's settings, or the copy of a source that
// is already encrypted; otherwise a copy), as --verify compares them, and with -D was made with
// the derived per-file key. Outside a dry run the destination then takes the source's
// modification time, so that the next run decides by time alone; a time that cannot be set
// (a file of another owner) only means the contents are compared again next time.
bool OutputHoldsSource(const RunContext& run, SourceFile& source, const Destination& destination, bool encrypt);
