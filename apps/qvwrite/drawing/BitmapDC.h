// CWBitmapDC: collects a small window's painting in a bitmap and puts the finished picture on the
// window in one copy at its destruction, so that rulers and dialog previews repaint without
// flicker. Callers draw in the window's client coordinates.
#pragma once

#include "platform/mfcui/Dc.h"

#include <memory>

class CWBitmapDC : public CDC {
public:
    // Without a rectangle the window's update rectangle is painted. background 0x80000000 starts
    // from what the window shows; any other colour fills the bitmap with it.
    static constexpr COLORREF NoBackground = 0x80000000;
    CWBitmapDC(CWnd* pWnd, const RECT* pRect, COLORREF background);
    // Copies the bitmap to the window and validates the whole client area.
    ~CWBitmapDC() override;
    CWBitmapDC(const CWBitmapDC&) = delete;
    CWBitmapDC& operator=(const CWBitmapDC&) = delete;

    // Both origins read and set as on the window itself; the viewport's holds the translation
    // from client coordinates to the bitmap.
    CPoint SetViewportOrg(int x, int y) override;
    virtual CPoint GetViewportOrg() const;
    virtual CPoint GetWindowOrg() const;
    virtual CPoint SetViewportOrg(POINT point);
    virtual CPoint SetWindowOrg(int x, int y);
    virtual CPoint SetWindowOrg(POINT point);

    const CRect& GetPaintRect() const { return m_rect; }

private:
    CWnd* m_pWnd;
    CClientDC m_windowDC;
    std::unique_ptr<CBitmap> m_bitmap;
    // What the memory DC held before the bitmap went in.
    CBitmap* m_pOldBitmap = nullptr;
    CRect m_rect;
};
