// CPreviewDC: the print preview's device context. The attribute DC is the printer, which the
// view's mapping is set on; the output DC is the screen, whose mapping follows the printer's
// scaled by the screen's and printer's resolutions and the preview's scale ratio, and moved by
// the page's top-left offset on the screen.
#pragma once

#include "platform/mfcui/Dc.h"

class CPreviewDC : public CDC {
    DECLARE_DYNAMIC(CPreviewDC)
public:
    CPreviewDC();
    // The handles are borrowed: the preview owns its printer DC, the window its screen DC.
    ~CPreviewDC() override;

    // The printer; a null handle leaves the printer's resolution at 96 dots per inch.
    void SetAttribDC(HDC hDC) override;
    // The screen (or a bitmap standing for it).
    void SetOutputDC(HDC hDC) override;
    void ReleaseAttribDC() override;
    void ReleaseOutputDC() override;
    // Screen pixels per pixel of the page at the screen's resolution; a denominator of 0 is 1.
    void SetScaleRatio(int nNumerator, int nDenominator);
    // Where the page's corner lies on the screen (screen pixels).
    void SetTopLeftOffset(CSize sizeTop);
    CSize GetTopLeftOffset() const { return m_sizeTopLeft; }
    // A point in printer pixels as screen pixels (a length: no offset is added).
    void PrinterDPtoScreenDP(LPPOINT lpPoint) const;

    int SetMapMode(int nMapMode) override;
    CPoint SetViewportOrg(int x, int y) override;
    CPoint OffsetViewportOrg(int nWidth, int nHeight) override;
    CSize SetViewportExt(int cx, int cy) override;
    CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) override;
    CSize SetWindowExt(int cx, int cy) override;
    CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) override;

private:
    // The output DC's mapping from the printer's.
    void MirrorMapping();

    CSize m_sizeScreenDpi{96, 96};
    CSize m_sizePrinterDpi{96, 96};
    int m_nScaleNum = 1;
    int m_nScaleDen = 1;
    CSize m_sizeTopLeft{0, 0};
};
