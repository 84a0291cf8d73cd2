// The Windows side of COutputDirectory::RemoveLeftovers: not yet told apart there, since a
// process id alone cannot say whether the writer is gone. Nothing is removed.
#include "platform/OutputDirectory.h"

std::vector<std::string> COutputDirectory::RemoveLeftovers(bool /*pretend*/, const FileTime& /*before*/) {
  return std::vector<std::string>();
}
