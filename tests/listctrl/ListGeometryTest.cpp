// Rectangles and hit testing in logical columns.
#include "tests/listctrl/ListFixture.h"
