// The scheduling priority of the calling thread, for background workers that should yield to the main
// thread.
#pragma once

namespace engine {

// Lowers the calling thread's priority a little below normal where the platform allows it; a platform that
// does not only leaves the thread at normal priority.
void LowerCurrentThreadPriority();

} // namespace engine
