#include "platform/OpenFileLimit.h"

// Handles have no limit a run could meet, and the C runtime's 512 streams are more than the
// sources that 256 workers read at once.
long RaiseOpenFileLimit() { return 0; }
