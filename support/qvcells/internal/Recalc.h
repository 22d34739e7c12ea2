// Registration of formulas in the dependency graphs, and the recalculation: the changed items
// and queued formulas, everything downstream of them across sheets, evaluated in topological
// order (strongly connected components, so a cycle is found, flagged and evaluated once).
#pragma once

#include "support/qvcells/internal/DepGraph.h"

#include <vector>

class CCCell;
class CCCellManager;
class CCRef;

namespace cells {

class Recalculator {
public:
    // The key a cell is known by in its manager (position or name); false when it has none.
    static bool CellKey(const CCCell& cell, uint32_t& key);
    static bool RefKey(const CCRef& ref, uint32_t& key);
    static void Register(CCCell& cell, CCCellManager& mgr);
    static void Unregister(CCCell& cell, CCCellManager& mgr);
    // Removes every registration a manager's cells made in other managers' graphs.
    static void UnregisterAll(CCCellManager& mgr);
    // Runs the queued work of the managers; `all` seeds every formula of theirs. Answers the
    // number of formulas evaluated.
    static long long Run(const std::vector<CCCellManager*>& scope, bool all);
    // Queues the formulas that use a document item.
    static void QueueDocItems(CCCellManager& mgr, int type);
    // The formula cell found by key (null when gone).
    static CCCell* FindCell(CCCellManager& mgr, uint32_t key);
    // The cells the last run reached (formulas and changed cells; never the cells of a range).
    static size_t LastRunNodesForTesting();
};

} // namespace cells
