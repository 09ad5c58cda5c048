#include "engine/platform/ThreadPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

void LowerCurrentThreadPriority() {
#if defined(__linux__)
    // Per-thread nice value on Linux; failure only means the worker competes at normal priority.
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current + 2);
#endif
}

} // namespace engine
