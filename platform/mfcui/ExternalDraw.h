// Device contexts and rectangles lent to an in-process control for one drawing call. The
// control's automation methods carry 32-bit integers, so the caller passes ids from this
// table and the control resolves them; an id that is not (or no longer) lent resolves to
// nothing and the control refuses the call.
#pragma once

#include "platform/win/WinDef.h"

namespace qvmfc {

// Lends the DC and the rectangle until RevokeExternalDraw: their ids (never 0).
void LendExternalDraw(HDC hdc, const RECT& rect, LONG& dcId, LONG& rectId);
void RevokeExternalDraw(LONG dcId, LONG rectId);
// FALSE for ids that are not lent.
BOOL ResolveExternalDraw(LONG dcId, LONG rectId, HDC& hdc, RECT& rect);

} // namespace qvmfc
