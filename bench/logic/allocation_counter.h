// Counts the heap allocations of the program it is linked into: the program's
// replacements of the global operator new count every call into them.
#pragma once

#include <cstdint>

namespace palvex::bench {

// Allocations since the program started, by any form of operator new.
std::uint64_t AllocationCount();

}  // namespace palvex::bench
