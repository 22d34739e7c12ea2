// What drawing tables looks over, counted for the tests that keep it in proportion to the cells.
#pragma once

namespace wtables {

// Items of a row looked over to find the cell before an edge since the process began.
long long& EdgeLookupsForTesting();

} // namespace wtables
