// The test program's operator new, with one failure on demand.
#include "tests/scan/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_left{0};
std::atomic<bool> g_failed{false};
}  // namespace

namespace failing_allocation {

// Arms last, once the count and the cleared result are in place.
void FailAfter(long succeeding) {
  g_failed.store(false);
  g_left.store(succeeding);
  g_armed.store(true);
}

bool Disarm() {
  g_armed.store(false);
  return g_failed.load();
}

}  // namespace failing_allocation

void* operator new(std::size_t size) {
  // fetch_sub gives the count before it drops: after FailAfter(2) calls see 2, 1, 0 and the third
  // throws; later ones see negatives and go on.
  if (g_armed.load(std::memory_order_relaxed) && g_left.fetch_sub(1) == 0) {
    g_failed.store(true);
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for memory running out.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
