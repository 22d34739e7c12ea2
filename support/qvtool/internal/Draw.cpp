#include "support/qvtool/internal/Draw.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

namespace qvtool {

CString StripAmpersands(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.GetLength() && text[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {
struct ScreenDC {
    explicit ScreenDC(HFONT hFont) : dc(::GetDC(nullptr))
    {
        old = ::SelectObject(dc, hFont ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    }
    ~ScreenDC()
    {
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC dc;
    HGDIOBJ old;
};
} // namespace

CSize MeasureText(HFONT hFont, const CString& text)
{
    ScreenDC sdc(hFont);
    CString plain = StripAmpersands(text);
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(sdc.dc, plain.GetString(), plain.GetLength(), &size);
    return CSize(size.cx, size.cy);
}

int LineHeight(HFONT hFont)
{
    ScreenDC sdc(hFont);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(sdc.dc, &tm);
    return tm.tmHeight;
}

void FillRect(CDC* pDC, const CRect& rc, COLORREF clr) { pDC->FillSolidRect(&rc, clr); }

void FrameRect(CDC* pDC, const CRect& rc, COLORREF clr)
{
    HBRUSH hbr = ::CreateSolidBrush(clr);
    ::FrameRect(pDC->m_hDC, &rc, hbr);
    ::DeleteObject(hbr);
}

void DrawText(CDC* pDC, const CString& text, CRect rc, UINT nFormat, COLORREF clr, HFONT hFont)
{
    HGDIOBJ old = ::SelectObject(pDC->m_hDC, hFont ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    int oldMode = ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    COLORREF oldColor = ::SetTextColor(pDC->m_hDC, clr);
    ::DrawTextW(pDC->m_hDC, text.GetString(), text.GetLength(), &rc, nFormat);
    ::SetTextColor(pDC->m_hDC, oldColor);
    ::SetBkMode(pDC->m_hDC, oldMode);
    ::SelectObject(pDC->m_hDC, old);
}

void SplitCommandString(const CString& text, CString& caption, CString& tooltip, CString& description)
{
    int lf = text.Find(u'\n');
    if (lf < 0) {
        caption = tooltip = text;
        description.Empty();
        return;
    }
    description = text.Left(lf);
    caption = tooltip = text.Mid(lf + 1);
}

} // namespace qvtool
