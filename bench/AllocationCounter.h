#pragma once
// Heap allocations made through operator new since the program started (the bench
// binary replaces the global allocation functions to count them).
#include <cstdint>

namespace bench {
uint64_t allocationCount();
}
