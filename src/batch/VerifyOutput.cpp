#include "batch/VerifyOutput.h"

// Placeholder until the check is written.
void VerifyFileEntry(const RunContext&, Logger&, const DirectoryPair&, const ListedFile&) {}
void VerifySingleFile(const RunContext&, Logger&) {}
