// Makes one allocation of the test program fail, for tests of what running out
// of memory does wherever it happens (the program's operator new is replaced).
#pragma once

namespace failing_allocation {

// The allocation after `succeeding` more, on any thread, throws std::bad_alloc;
// the others go on as usual. Until Disarm.
void FailAfter(long succeeding);
// Whether the allocation that was to fail did.
bool Disarm();

}  // namespace failing_allocation
