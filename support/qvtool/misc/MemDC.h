// CXTMemDC: painting into a memory bitmap that is copied onto the target DC at the end, for
// flicker-free painting. The bitmap starts filled with clrColor unless it is -1.
#pragma once

#include "platform/mfcui/Dc.h"

class CXTMemDC : public CDC {
public:
    CXTMemDC(CDC* pDC, const CRect& rect, COLORREF clrColor = COLORREF(-1));
    // Copies the bitmap onto the target DC.
    ~CXTMemDC() override;
    CXTMemDC(const CXTMemDC&) = delete;
    CXTMemDC& operator=(const CXTMemDC&) = delete;
    CRect GetRect() const { return m_rc; }
    // Whether the copy is still to be made (a Discard drops it).
    void Discard() { m_bValid = FALSE; }

private:
    CDC* m_pDC;
    CRect m_rc;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    BOOL m_bValid = FALSE;
};
