// The system colours and screen metrics the honeycomb palette family draws with, cached in
// one process-wide instance (gfxData); they change only when a reload runs.
#pragma once

#include "platform/mfc/Geometry.h"

struct FO_GLOBAL {
    FO_GLOBAL();
    ~FO_GLOBAL();
    FO_GLOBAL(const FO_GLOBAL&) = default;
    FO_GLOBAL& operator=(const FO_GLOBAL& other);

    // Reloads every colour (clrInnerFrame from gfxData) and bitsPerPixel.
    void OnSysColorChange();
    void OnUpdateMetrics();
    // Reloads the metrics; the screen's size.
    CSize GetScreenDimensions();

    COLORREF clrBtnFace = 0;
    COLORREF clrBtnHilite = 0;
    COLORREF clrBtnShadow = 0;
    COLORREF clrBtnText = 0;
    COLORREF clr3DDkShadow = 0;
    COLORREF clr3DShadow = 0;
    COLORREF clr3DHilite = 0;
    COLORREF clr3DLight = 0;
    COLORREF clrInnerFrame = 0;
    COLORREF clrActiveCaption = 0;
    COLORREF clrInactiveCaption = 0;
    COLORREF clrInactiveCaptionText = 0;
    COLORREF clrDesktop = 0;
    COLORREF clrWindowFrame = 0;
    COLORREF clrHilite = 0;
    COLORREF clrWindowText = 0;
    COLORREF clrGrayText = 0;
    COLORREF clrHiliteText = 0;
    COLORREF clrHotLight = 0;
    INT cxEdge = 0;
    INT cyEdge = 0;
    INT cxBorder = 0;
    INT cxScreen = 0;
    INT cyScreen = 0;
    INT cxVScroll = 0;
    INT cxFrame = 0;
    INT cyFrame = 0;
    INT cxDlgFrame = 0;
    BOOL isOldNT = FALSE;
    INT bitsPerPixel = 0;
};

extern FO_GLOBAL gfxData;
