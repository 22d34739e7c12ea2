/*
 * Paints a field with GDI: a background with a pattern, a border, and text that is either wrapped
 * or placed by alignment or baseline. DrawFieldBorder selects a pen for the line style and leaves
 * the shape to DrawBorderShape, which draws with the pen the DC holds or, for the raised and
 * sunken frames, with pens of its own. The text functions measure and draw with the font already
 * selected in the DC, so a font must be selected first; CFFontScaler makes one from the OLE font.
 * The drawing functions put back the objects, colours and modes they change, while
 * CFFontScaler::Select leaves its new font in the DC.
 */
#include "servers/fieldctl/control/FieldDraw.h"

#include "platform/com/OleAuto.h"
#include "platform/com/OleFont.h"
#include "platform/win/WinBase.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdlib>

namespace fieldctl {

int DisplayLogPixelsY()
{
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    int dpi = ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96;
    if (ic)
        DeleteDC(ic);
    // The result is always positive, which matters because Describe and the font page use it as a
    // divisor in MulDiv.
    return dpi > 0 ? dpi : 96;
}

// Each case creates a new brush, even plain white, so the caller can delete the result without
// asking which style it was. A hatch brush carries only its line colour; the gaps take the DC's
// background colour and mode at drawing time.
HBRUSH CreatePatternBrush(LONG patternStyle, COLORREF fore, COLORREF back)
{
    switch (patternStyle) {
    case 0: return CreateSolidBrush(RGB(255, 255, 255));
    case 1: return CreateSolidBrush(back);
    case 2: return CreateHatchBrush(HS_BDIAGONAL, fore);
    case 3: return CreateHatchBrush(HS_FDIAGONAL, fore);
    case 4: return CreateHatchBrush(HS_DIAGCROSS, fore);
    case 5: return CreateHatchBrush(HS_HORIZONTAL, fore);
    case 6: return CreateHatchBrush(HS_VERTICAL, fore);
    default: return CreateHatchBrush(HS_CROSS, fore);
    }
}

namespace {

// The logical size of one device pixel of the DC.
int OnePixel(HDC hdc)
{
    // Converting two neighbouring device points and subtracting cancels the DC's origin. With
    // units of 0.01 mm at 96 dpi one pixel comes to about 26 units. The absolute value is needed
    // for mapping modes whose y axis runs upward.
    POINT p[2] = {{0, 0}, {1, 1}};
    DPtoLP(hdc, p, 2);
    int w = std::abs(int(p[1].x - p[0].x)), h = std::abs(int(p[1].y - p[0].y));
    // Where one logical unit covers several pixels the difference can round to 0, and the floor of
    // 1 keeps a usable pen width.
    return std::max(1, std::max(w, h));
}

// The inset frame of the raised and sunken borders: left and top in `first`, right and bottom
// in `second`.
void InsetFrame(HDC hdc, const RECT& r, COLORREF first, COLORREF second)
{
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    int px = OnePixel(hdc);
    HPEN a = CreatePen(PS_SOLID, px, first);
    HPEN b = CreatePen(PS_SOLID, px, second);
    HGDIOBJ old = SelectObject(hdc, a);
    // The path starts at the bottom left, so the first pen draws the left edge upward and then the
    // top edge.
    MoveToEx(hdc, in.left, in.bottom, nullptr);
    LineTo(hdc, in.left, in.top);
    LineTo(hdc, in.right, in.top);
    // The current position survives the change of pen, so the second colour goes on from the top
    // right corner, down and back to the left.
    SelectObject(hdc, b);
    LineTo(hdc, in.right, in.bottom);
    LineTo(hdc, in.left, in.bottom);
    // The old pen goes back first, because a pen should not be deleted while a DC still holds it.
    SelectObject(hdc, old);
    DeleteObject(a);
    DeleteObject(b);
}

void SingleFrame(HDC hdc, RECT r)
{
    // The inner frame of border style 5 can arrive inverted: a rectangle 3 units wide, 0 to 3,
    // shrinks to left 2 and right 1, which is swapped to 1 and 2.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // Rectangle also fills its inside; the null brush keeps the background painted earlier.
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    SelectObject(hdc, oldBrush);
}

} // namespace

HPEN CreateLinePen(HDC hdc, LONG lineStyle)
{
    const COLORREF black = RGB(0, 0, 0);
    // Width 0 gives a pen of one pixel under any mapping mode, while the solid widths of styles 2
    // to 4 are counted in pixels through OnePixel. The dashed and dotted styles are not
    // multiplied, since CreatePen draws such patterns only with thin pens.
    switch (lineStyle) {
    case 0: return CreatePen(PS_NULL, 0, black);
    case 1: return CreatePen(PS_SOLID, 0, black);
    case 2: return CreatePen(PS_SOLID, OnePixel(hdc), black);
    case 3: return CreatePen(PS_SOLID, 2 * OnePixel(hdc), black);
    case 4: return CreatePen(PS_SOLID, 3 * OnePixel(hdc), black);
    case 5: return CreatePen(PS_DASH, 1, black);
    case 6: return CreatePen(PS_DOT, 1, black);
    case 7: return CreatePen(PS_DASHDOT, 1, black);
    case 8: return CreatePen(PS_DASHDOTDOT, 1, black);
    default: return nullptr; // no pen is defined for other styles: the border keeps the DC's pen
    }
}

void DrawBorderShape(HDC hdc, const RECT& r, LONG borderStyle)
{
    switch (borderStyle) {
    case 1:
        SingleFrame(hdc, r);
        break;
    case 2:
        InsetFrame(hdc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        break;
    case 3:
        InsetFrame(hdc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    case 4: {
        SingleFrame(hdc, r);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        // The shadow is 3 units wide and shifted by 3. For a rectangle (10, 10, 50, 30) the lower
        // strip is (13, 30, 53, 33) and the right one (50, 13, 53, 31); they overlap in one row at
        // the corner, so no gap shows.
        RECT below{r.left + 3, r.bottom, r.right + 3, r.bottom + 3};
        RECT right{r.right, r.top + 3, r.right + 3, r.bottom + 1};
        FillRect(hdc, &below, black);
        FillRect(hdc, &right, black);
        DeleteObject(black);
        break;
    }
    case 5:
        SingleFrame(hdc, r);
        SingleFrame(hdc, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
        break;
    default:
        break;
    }
}

void DrawFieldBorder(HDC hdc, const RECT& rect, LONG borderStyle, LONG lineStyle)
{
    // With no pen for the style nothing is selected, and nothing is restored or deleted
    // afterwards. Border styles 2 and 3 select their own pens, so the line style does not affect
    // them.
    HPEN pen = CreateLinePen(hdc, lineStyle);
    HGDIOBJ old = pen ? SelectObject(hdc, pen) : nullptr;
    DrawBorderShape(hdc, rect, borderStyle);
    if (pen) {
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
}

void PaintBackground(HDC hdc, const RECT& bounds, LONG patternStyle, COLORREF fore, COLORREF back)
{
    // FillRect leaves out the right and bottom edges, so the extra unit makes the fill cover them:
    // for bounds 0 to 100 column 100 is painted too.
    RECT wide{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1};
    HBRUSH solid = CreateSolidBrush(back);
    FillRect(hdc, &wide, solid);
    DeleteObject(solid);
    // Opaque mode with the background colour fills the gaps between the hatch lines.
    int oldMode = SetBkMode(hdc, OPAQUE);
    COLORREF oldBk = SetBkColor(hdc, back);
    COLORREF oldText = SetTextColor(hdc, fore);
    HBRUSH pattern = CreatePatternBrush(patternStyle, fore, back);
    HGDIOBJ oldBrush = SelectObject(hdc, pattern);
    // The null pen keeps Rectangle from drawing an outline around the pattern.
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Rectangle(hdc, wide.left, wide.top, wide.right, wide.bottom);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pattern);
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBk);
    SetBkMode(hdc, oldMode);
}

namespace {

bool IsWordChar(char16_t c) { return IsCharAlphaNumericW(c); }

int Measure(HDC hdc, std::u16string_view s)
{
    SIZE size{};
    GetTextExtentPoint32W(hdc, s.data(), int(s.size()), &size);
    return size.cx;
}

} // namespace

// Builds one line per pass of the outer loop: it adds whole runs until the line reaches the width,
// then shortens it if it went over. No character is dropped, so spaces at a break stay at the end
// of their line.
std::u16string WrapText(HDC hdc, std::u16string_view text, int width)
{
    std::u16string out;
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n) {
        size_t lineStart = pos;
        size_t end = pos;
        size_t lastTokenStart = pos;
        bool lastWasWord = false;
        bool wordTurn = true; // each line's reading starts with a letter-and-digit run
        // Runs of word and other characters alternate. A line that begins with a space or a sign
        // gets an empty first run, which only flips the turn. A line that measures exactly the
        // width ends the loop and is not cut.
        while (Measure(hdc, text.substr(lineStart, end - lineStart)) < width && end < n) {
            size_t t = end;
            while (t < n && IsWordChar(text[t]) == wordTurn)
                ++t;
            lastTokenStart = end;
            lastWasWord = wordTurn;
            wordTurn = !wordTurn;
            end = t;
        }
        if (Measure(hdc, text.substr(lineStart, end - lineStart)) > width) {
            // A word that overflows moves to the next line unless it is the line's first. With
            // characters 10 units wide and a width of 40, "ab cd" grows to 20, 30 and 50, so the
            // line goes back to "ab " and "cd" follows. A long first word, or an overflowing run
            // of other characters, is cut character by character instead.
            if (lastWasWord && lastTokenStart > lineStart && end > lastTokenStart) {
                end = lastTokenStart;
            } else {
                while (end > lineStart + 1 && Measure(hdc, text.substr(lineStart, end - lineStart)) > width)
                    --end;
            }
        }
        // With a width of zero or less the line is still empty here; taking one character makes
        // the outer loop advance and end.
        if (end == lineStart)
            end = lineStart + 1;
        if (!out.empty() || lineStart > 0)
            out += u'\n';
        out.append(text.substr(lineStart, end - lineStart));
        pos = end;
    }
    return out;
}

void DrawPlacedText(HDC hdc, const RECT& rect, std::u16string_view text, const TextPlacement& place)
{
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.data(), int(text.size()), &size);
    const int width = rect.right - rect.left;
    // Wrapping applies only when the text is too wide for one line. The wrapped text then starts
    // at the top left and ignores both alignments and the baseline.
    if (place.wrap && width < size.cx) {
        std::u16string wrapped = WrapText(hdc, text, width);
        RECT r = rect;
        // DT_NOPREFIX draws ampersands as they are. The line breaks come from WrapText alone, as
        // no word break flag is given.
        DrawTextW(hdc, wrapped.c_str(), int(wrapped.size()), &r, DT_NOPREFIX | DT_LEFT | DT_TOP);
        return;
    }
    int x = rect.left, y = rect.top;
    // Text of 40 units in a rectangle from 0 to 100 starts at 30 when centred. Text of 140 units
    // starts at -20 and loses both ends to the clipping.
    if (place.hAlign == 1)
        x = (rect.left + rect.right - size.cx) / 2;
    else if (place.hAlign == 2)
        x = rect.right - size.cx;
    if (place.vAlign == 1)
        y = (rect.top + rect.bottom - size.cy) / 2;
    else if (place.vAlign == 2)
        y = rect.bottom - size.cy;
    UINT oldAlign = GetTextAlign(hdc);
    // The baseline replaces the vertical alignment. With a height of 50, baseFromTop 80 and
    // baseHeight 100 it lies 40 units below the top. TA_BASELINE makes y mean the baseline, and x
    // stays the left edge.
    if (place.baseFromTop != 0 && place.baseHeight != 0) {
        y = rect.top + MulDiv(rect.bottom - rect.top, place.baseFromTop, place.baseHeight);
        SetTextAlign(hdc, TA_BASELINE);
    }
    ExtTextOutW(hdc, x, y, ETO_CLIPPED, &rect, text.data(), UINT(text.size()), nullptr);
    SetTextAlign(hdc, oldAlign);
}

LOGFONTW CFFontScaler::Describe(BOOL bScaled) const
{
    LOGFONTW lf{};
    IFont* font = m_ppFont ? *m_ppFont : nullptr;
    if (!font)
        return lf;
    const int dpi = DisplayLogPixelsY();
    CY size{};
    font->get_Size(&size);
    // CY counts ten-thousandths, so the size is rounded to whole points: 8.25 is stored as 82500
    // and gives 8, while 8.5 gives 9.
    const LONG points = LONG((size.int64 + 5000) / 10000);
    // A negative height asks GDI for the character height without internal leading; 12 points at
    // 96 dpi give -16.
    LONG height = -MulDiv(dpi, points, 72);
    // m_refHeight is converted from pixels to hundredths of a millimetre and compared with
    // m_refExtent. With 200 pixels at 96 dpi (5292) against 2646, a height of -16 becomes -32. If
    // either reference is 0 the font stays unscaled, which also avoids a zero divisor.
    if (bScaled && m_refHeight != 0 && m_refExtent != 0)
        height = MulDiv(height, MulDiv(m_refHeight, 2540, dpi), m_refExtent);
    lf.lfHeight = height;
    SHORT weight = 400, charset = 0;
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    font->get_Weight(&weight);
    font->get_Italic(&italic);
    font->get_Underline(&underline);
    font->get_Strikethrough(&strike);
    font->get_Charset(&charset);
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic ? 1 : 0);
    lf.lfUnderline = BYTE(underline ? 1 : 0);
    lf.lfStrikeOut = BYTE(strike ? 1 : 0);
    lf.lfCharSet = BYTE(charset);
    BSTR name = nullptr;
    font->get_Name(&name);
    if (name) {
        // lfFaceName has 32 characters, so a longer name is cut to 31 to leave room for the NUL.
        size_t len = std::min<size_t>(SysStringLen(name), 31);
        std::char_traits<char16_t>::copy(lf.lfFaceName, name, len);
        lf.lfFaceName[len] = 0;
        SysFreeString(name);
    }
    return lf;
}

HFONT CFFontScaler::CreateFont(BOOL bScaled) const
{
    // Describe returns a zeroed description without a font object, from which GDI would still make
    // some default font; this test gives null instead.
    if (!m_ppFont || !*m_ppFont)
        return nullptr;
    LOGFONTW lf = Describe(bScaled);
    return CreateFontIndirectW(&lf);
}

HFONT CFFontScaler::Select(HDC hdc, LONG refHeight, LONG refExtent, BOOL bScaled, HFONT* phCreated)
{
    // An unscaled call leaves the stored references alone, so a later scaled CreateFont still uses
    // the last ones.
    if (bScaled) {
        m_refHeight = refHeight;
        m_refExtent = refExtent;
    }
    HFONT font = CreateFont(bScaled);
    // The caller needs both results: it selects the returned old font back, and then deletes the
    // one stored here. When no font was made the DC is untouched.
    if (phCreated)
        *phCreated = font;
    return font ? static_cast<HFONT>(SelectObject(hdc, font)) : nullptr;
}

} // namespace fieldctl
