// What the recalculation lists cost, for their tests.
#pragma once

#include <cstddef>

namespace cells {
// How many entries every CCRecalcList of the process has stepped over so far (tree nodes on
// the way to an entry, entries passed in order).
size_t RecalcListVisitsForTesting();
} // namespace cells
