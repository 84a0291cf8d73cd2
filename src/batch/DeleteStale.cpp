#include "batch/DeleteStale.h"

// Placeholder until the deletion is written.
void DeleteStaleOutputs(const RunContext&, Logger&, const wxFileName&, const wxFileName&) {}
