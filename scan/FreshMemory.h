// Making fresh heap memory resident in one call before it is written whole.
#pragma once

#include <cstddef>

namespace fresh_memory {

// Asks the system to back the pages of [start, start + bytes) now,
// in one call, instead of one page fault per page as they are first written.
// Only worth its call for a block of several pages (a path thousands of
// levels deep); does nothing where the system has no such call.
#ifdef _WIN32
inline void Populate(void* /*start*/, size_t /*bytes*/) {}
#else
void Populate(void* start, size_t bytes);
#endif

}  // namespace fresh_memory
