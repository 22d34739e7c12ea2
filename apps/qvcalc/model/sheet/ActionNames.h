// The string that names a recorded step in Undo, Redo and Repeat.
#pragma once

#include "apps/qvcalc/model/sheet/Table.h"

// The format step's own id names a table element's format caption in the language library, so
// its name has an id of its own.
inline constexpr UINT CSSTR_FORMAT_STEP = 10104;

// The string id of the action's name: the action's id, but the format step's name for a format.
inline constexpr UINT ActionNameId(int action)
{
    const UINT id = UINT(action < 0 ? -action : action);
    return id == UINT(CSACT_FORMAT) ? CSSTR_FORMAT_STEP : id;
}
