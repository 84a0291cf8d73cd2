#include "platform/NameCase.h"

// Every call the tool makes looks a name up without regard to case. A folder marked case
// sensitive (for Linux programs) is the exception; there a case pair costs a refusal.
bool NamesFoldCase(COutputDirectory& /*directory*/, bool /*pretend*/) { return true; }
