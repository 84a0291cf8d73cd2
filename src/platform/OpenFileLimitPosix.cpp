#include "platform/OpenFileLimit.h"

#include <climits>
#include <sys/resource.h>

long RaiseOpenFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  rlim_t wanted = limit.rlim_max;
#ifdef OPEN_MAX
  // macOS refuses a soft limit above this, even when the hard limit is unlimited.
  if (wanted == RLIM_INFINITY || wanted > static_cast<rlim_t>(OPEN_MAX)) wanted = OPEN_MAX;
#endif
  if (wanted > limit.rlim_cur) {
    struct rlimit raised = limit;
    raised.rlim_cur = wanted;
    // Refused: the old limit stays, and the caller fits the run into it.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit.rlim_cur = wanted;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(LONG_MAX)) return 0;
  return static_cast<long>(limit.rlim_cur);
}
