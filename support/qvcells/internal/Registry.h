// The process-wide registry of live cell managers: their identities, and names of sheets, so
// that graphs and references never hold a pointer to a manager that has gone.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CCCellManager;

namespace cells::registry {

// A new identity, never 0, never reused in the process.
DWORD Add(CCCellManager* manager);
void Remove(DWORD id);
// The live manager of an identity, else null.
CCCellManager* Find(DWORD id);
// The sheet name of an identity ("" when gone).
std::u16string SheetName(DWORD id);

} // namespace cells::registry
