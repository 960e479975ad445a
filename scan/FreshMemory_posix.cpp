// Populating fresh heap pages with madvise(MADV_POPULATE_WRITE).
#include "scan/FreshMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace fresh_memory {

void Populate(void* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Every page the block touches, its first and last too: they belong to the
  // same mapping as the block, and the advice leaves what they hold as it is.
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
  // A kernel before 5.14 refuses the advice: the pages then come one fault at a time, as without it.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace fresh_memory
