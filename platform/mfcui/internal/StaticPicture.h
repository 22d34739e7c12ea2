// The pictures of the picture statics (SS_ICON, SS_BITMAP, SS_ENHMETAFILE): the image each
// holds, its messages and its painting.
#pragma once

#include "platform/user/WinUser.h"

namespace qvmfc {

// A picture static's own handling of msg (its creation, STM_SETICON, STM_GETICON, STM_SETIMAGE,
// STM_GETIMAGE, its destruction): true with the answer in result, false for messages the
// control handles as any static (creation and destruction among them, after this).
bool StaticPictureMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Draws a picture static's image into its client area rc; false for statics of other kinds.
bool PaintStaticPicture(HWND h, HDC dc, const RECT& rc);

} // namespace qvmfc
