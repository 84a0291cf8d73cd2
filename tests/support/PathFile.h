#pragma once

#include "platform/AtomicFile.h"
#include "platform/OutputDirectory.h"

#include <memory>

// The directory a CPathFile opened its file in; a base of its own so that it outlives the file,
// which removes its temporary file through it.
struct OwnOutputDirectory {
  std::unique_ptr<COutputDirectory> directory;
};

// A CAtomicFile opened by a whole path, whose directory must exist; it is held open the way a run
// holds the directories it writes into.
class CPathFile : private OwnOutputDirectory, public CAtomicFile {
 public:
  using CAtomicFile::Open;
  Status Open(const char* destination, const OutputPolicy& policy = OutputPolicy());
};
