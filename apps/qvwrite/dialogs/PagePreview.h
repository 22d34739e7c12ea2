// The page the preview pictures of the border and columns pages draw on: the dialog's face, the
// page's outline and its shadow along the right and bottom edges (3 pixels in from the corners).
#pragma once

#include "platform/win/WinDef.h"

void PaintPreviewPage(HDC dc, const RECT& client, const RECT& page);
