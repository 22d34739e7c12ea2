// Packing of DDE message parameters. Both halves travel in one lParam; a packed pair is
// allocated and must be freed with FreeDDElParam once the message has been handled.
#pragma once

#include "platform/user/UserTypes.h"

// A pointer-sized handle and a 32-bit value do not fit one 32-bit lParam as they do on 32-bit
// Windows, so every message but WM_DDE_INITIATE/WM_DDE_TERMINATE/WM_DDE_EXECUTE packs through a
// small record; 0 when out of memory. WM_DDE_EXECUTE's lParam is the command handle whole.
LPARAM PackDDElParam(UINT msg, UINT_PTR uiLo, UINT_PTR uiHi);
// An lParam that is not a live packed record is split into its low and high words.
BOOL UnpackDDElParam(UINT msg, LPARAM lParam, UINT_PTR* puiLo, UINT_PTR* puiHi);
BOOL FreeDDElParam(UINT msg, LPARAM lParam);
LPARAM ReuseDDElParam(LPARAM lParam, UINT msgIn, UINT msgOut, UINT_PTR uiLo, UINT_PTR uiHi);
