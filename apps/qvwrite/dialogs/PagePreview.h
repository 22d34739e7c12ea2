// The dialogs' preview pictures: the page the border and columns pages draw on (the dialog's
// face, the page's outline and its shadow along the right and bottom edges, 3 pixels in from the
// corners) and the buffered painting every preview control uses.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>

void PaintPreviewPage(HDC dc, const RECT& client, const RECT& page);

// A preview control's WM_PAINT: `paint` draws the whole client off screen and it is copied at
// once, so that the preview does not flicker as the dialog's fields change it.
void PaintBuffered(HWND window, const std::function<void(HDC, const RECT&)>& paint);
