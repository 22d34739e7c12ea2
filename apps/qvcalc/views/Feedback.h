// The drawing of the grid tools' drag feedback: inverted regions on the sheet window.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/win/WinDef.h"

namespace calcviews {

// The three-pixel frame of r (one pixel outside its border to two inside), clipped to the pane.
HRGN FrameRegion(const RECT& r, const RECT& pane);
// Inverts on the host window what is in one of the regions only (the old feedback goes, the new
// comes) and deletes both; old may be null.
void InvertRegions(HWND host, HRGN now, HRGN old);

} // namespace calcviews
