// Heap allocations made by the calling thread, counted by this benchmark binary's own operator new.
#pragma once

#include <cstdint>

namespace bench {

// Allocations by this thread since it started; the difference around a call is what the call allocated.
int64_t ThreadAllocations();

} // namespace bench
