#pragma once

// Heap allocations of the whole process (malloc, calloc, realloc, aligned forms, and so
// operator new), counted by the benchmark's own malloc.

#include <cstdint> // std::uint64_t

std::uint64_t compteAllocations();
