/*
 * Measures and draws text, frames and arrows for controls through GDI. Measuring opens a screen DC
 * of its own by way of ScreenDC, while the drawing helpers work on the caller's DC and put back
 * the objects they select. For large captions SplitLargeCaption chooses the break by measured
 * width, and LargeCaptionWidth measures the outcome of that same split.
 */
#include "support/qvtool/internal/Draw.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace qvtool {

// Drops the mnemonic marks and turns a doubled one into a single character: "&Open" gives "Open",
// "A && B" gives "A & B". A lone mark at the end is dropped too.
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
// Ties the DC and the selected font to a scope, so the return from inside MeasureText's loop
// releases both. A null font stands for the default GUI font.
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
    const CString plain = StripAmpersands(text);
    // A caption broken into lines is as wide as its widest line.
    CSize all(0, 0);
    for (int start = 0;;) {
        // Each pass measures the piece up to the next line feed; heights add up, and the piece
        // without a line feed is the last.
        const int lf = plain.Find(u'\n', start);
        const int end = lf < 0 ? plain.GetLength() : lf;
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(sdc.dc, plain.GetString() + start, end - start, &size);
        all.cx = std::max<int>(all.cx, size.cx);
        all.cy += size.cy;
        if (lf < 0)
            return all;
        start = lf + 1;
    }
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

// The text is a description, a line feed, then the caption; without a line feed it is all caption.
// "Opens a file\nOpen#File" gives the tooltip "Open File". The text must not be the same object as
// description, which is set before the rest is read.
void SplitCommandString(const CString& text, CString& caption, CString& tooltip, CString& description)
{
    // A "#" in a caption breaks it where the caption stands on lines of its own (a large
    // ribbon button); a tooltip reads it as a space.
    const auto split = [&](const CString& captionText) {
        caption = captionText;
        caption.Replace(u'#', u'\n');
        tooltip = OneLine(caption);
    };
    int lf = text.Find(u'\n');
    if (lf < 0) {
        split(text);
        description.Empty();
        return;
    }
    description = text.Left(lf);
    split(text.Mid(lf + 1));
}

CString OneLine(CString caption)
{
    caption.Replace(u'\n', u' ');
    return caption;
}

namespace {
int LinesWidth(HFONT hFont, const CString& first, const CString& second, bool bArrow)
{
    const int arrow = bArrow ? kLargeArrowRoom : 0;
    // The arrow stands on the second line, alone if that line has no text, so its room never
    // widens the first line.
    const int below = second.IsEmpty() ? arrow : MeasureText(hFont, second).cx + arrow;
    return std::max<int>(MeasureText(hFont, first).cx, below);
}
} // namespace

void SplitLargeCaption(HFONT hFont, const CString& caption, bool bArrow, CString& first, CString& second)
{
    const int lf = caption.Find(u'\n');
    // A break already in the caption wins over measuring; further breaks become spaces, as there
    // are only two lines.
    if (lf >= 0) {
        first = caption.Left(lf);
        second = OneLine(caption.Mid(lf + 1));
        return;
    }
    first = caption;
    second.Empty();
    if (!bArrow)
        return;
    int best = LinesWidth(hFont, first, second, true);
    for (int i = caption.Find(u' '); i >= 0; i = caption.Find(u' ', i + 1)) {
        const CString a = caption.Left(i), b = caption.Mid(i + 1);
        const int width = LinesWidth(hFont, a, b, true);
        // Being strictly narrower is required, so the unbroken caption or the earlier break stays
        // when nothing is gained.
        if (width < best) {
            best = width;
            first = a;
            second = b;
        }
    }
}

void DrawDropArrow(CDC* pDC, CPoint center, COLORREF clr)
{
    const int cx = center.x, cy = center.y;
    // The triangle points down: center (10, 10) gives the corners (7, 9), (13, 9) and (10, 12).
    POINT tri[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    HBRUSH br = ::CreateSolidBrush(clr);
    HGDIOBJ oldBrush = ::SelectObject(pDC->m_hDC, br);
    // Without a pen the polygon has no outline of another colour. The brush must be selected out
    // again before it is deleted.
    HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_PEN));
    ::Polygon(pDC->m_hDC, tri, 3);
    ::SelectObject(pDC->m_hDC, oldPen);
    ::SelectObject(pDC->m_hDC, oldBrush);
    ::DeleteObject(br);
}

int LargeCaptionWidth(HFONT hFont, const CString& caption, bool bArrow)
{
    CString first, second;
    SplitLargeCaption(hFont, caption, bArrow, first, second);
    return LinesWidth(hFont, first, second, bArrow);
}

} // namespace qvtool
