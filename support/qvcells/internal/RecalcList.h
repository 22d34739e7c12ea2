// What the recalculation lists cost, for their tests.
#pragma once

#include <cstddef>

namespace cells {
// How many entries the CCRecalcLists of the calling thread have stepped over so far (tree
// nodes on the way to an entry, entries passed in order).
size_t RecalcListVisitsForTesting();
} // namespace cells
