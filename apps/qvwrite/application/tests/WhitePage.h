// An off-screen device context on a white bitmap for tests that look at drawn pixels.
#pragma once

#include "platform/gdi/Gdi.h"

namespace qvwtest {

class WhitePage {
public:
    WhitePage(int width, int height) : m_width(width), m_height(height)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC display = GetDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(display, width, height);
        ReleaseDC(nullptr, display);
        m_old = SelectObject(dc, m_bitmap);
        Clear();
    }
    ~WhitePage()
    {
        SelectObject(dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(dc);
    }
    WhitePage(const WhitePage&) = delete;
    WhitePage& operator=(const WhitePage&) = delete;

    void Clear()
    {
        RECT all{0, 0, m_width, m_height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    HDC dc = nullptr;

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace qvwtest
