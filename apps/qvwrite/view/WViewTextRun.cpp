// One run of text in one character format at the DC's current position: the view's colour for
// text that is not being edited, raised and lowered text, the advances the layout measured, and
// what the screen adds to a run: formatting marks, spelling and composition marks, underlines.
// The application's header goes before the view's, whose OLE headers it must precede.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/ImeManager.h"
#include "apps/qvwrite/view/ServerItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "support/qvshare/ui/EnumFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT IdsPageBreakLabel = 14982, IdsColumnBreakLabel = 15024;

bool IsPageEdgeKind(INT kind) { return kind >= CTextBody::FirstHeader && kind <= CTextBody::EvenFooter; }

// The body that holds a footnote's reference; any other body holds itself (and so does a note
// body that no reference names).
CTextBody* HolderOf(CTextBody* body)
{
    if (!body || body->kind != CTextBody::FootnoteBody || !body->document)
        return body;
    CWDocument* doc = body->document;
    for (int i = 0; i < doc->GetBodyCount(); ++i)
        if (CTextBody* b = doc->GetBody(i); b && b != body)
            for (int k = 0; k < b->fields.GetCount(); ++k)
                if (b->fields[k] && b->fields[k]->GetNoteBody() == body)
                    return b;
    return body;
}

// A footnote's text is compared by the kind of the text that holds it.
INT ComparedKind(CTextBody* body, INT kind)
{
    if (kind != CTextBody::FootnoteBody)
        return kind;
    CTextBody* holder = HolderOf(body);
    return holder && holder != body ? holder->kind : kind;
}

// A header run of a page whose section has no headers, or a footer run of one without footers.
bool SectionLacksIt(CWDocument* doc, INT kind, int page)
{
    if (!doc || !IsPageEdgeKind(kind) || page < 0 || doc->GetSectionCount() == 0)
        return false;
    PageFormat format = CWView::PageFormatOfPage(*doc, page);
    return kind <= CTextBody::EvenHeader ? !format.HeaderOn() : !format.FooterOn();
}

// +1 when logical y grows downward on dc, -1 when it grows upward.
int YDirection(HDC dc)
{
    POINT p[2]{{0, 0}, {0, 100}};
    LPtoDP(dc, p, 2);
    return p[1].y >= p[0].y ? 1 : -1;
}

// Paper: a printer's DC, or a page a view prints into its preview on the screen.
bool IsPrinterDc(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER || CWView::IsPrintingAPage(); }

// The screen's marks neither on paper nor in the picture a container keeps of the document.
bool ShowsMarks(HDC dc) { return CWView::s_bShowMarks && !IsPrinterDc(dc) && !CWServerItem::IsDrawingForContainer(); }

// A measure of the marks, given in tenths of document units, at the current drawing scale.
int Fine(int tenths) { return (tenths * GFontStyle::GetDrawingScale() + 5) / 10; }

BYTE CharFlags(const CTextBody* body, int pos)
{
    return pos >= 0 && pos < body->hyphenFlags.GetCount() ? body->hyphenFlags[pos] : 0;
}

void FillPixels(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
}

// A horizontal line [x0, x1) on y with a pen of the style, width and colour; its ends are
// square with the span, and a wide dotted line stays dotted.
void PenLine(HDC dc, int style, int width, COLORREF colour, int x0, int x1, int y)
{
    if (x1 <= x0)
        return;
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    HPEN pen = ExtCreatePen(DWORD(PS_GEOMETRIC | PS_ENDCAP_FLAT | style), DWORD(std::max(width, 1)), &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The face as the program's font list spells it; the format's own when unlisted.
CString ListedFaceName(const GFontStyle& format)
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    const CXEnumFont* list = app ? app->GetFontList() : nullptr;
    const int index = list ? app->FindFont(format.m_szFaceName, format.m_nCharSet) : -1;
    if (index >= 0 && index < list->GetCount())
        return list->GetAt(index)->GetFaceName();
    return CString(format.m_szFaceName);
}

} // namespace

void CWView::DrawTextRun(int from, int to, CWView* view, HDC dc, INT bodyKind, CTextBody* body, GFontStyle& format,
                         int page, const INT* widths)
{
    if (!dc || !body || to <= from)
        return;
    std::u16string text = body->GetTextRange(from, to);
    if (text.empty())
        return;
    std::u16string capitals;
    if (format.ShownText(text.data(), int(text.size()), capitals) != text.data())
        text = capitals;
    // Underlined raised text: the line stays on the text's own baseline, drawn by the
    // underline pass, not under the raised characters.
    const bool raised = (format.m_wEffects & (GFontStyle::Superscript | GFontStyle::Subscript)) != 0;
    GFontStyle plain;
    GFontStyle* drawn = &format;
    if (raised && (format.m_wEffects & GFontStyle::Underline)) {
        plain = format;
        plain.m_wEffects &= WORD(~GFontStyle::Underline);
        drawn = &plain;
    }
    CFont* font = drawn->GetDisplayFont();
    const HGDIOBJ before =
        SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    COLORREF ink =
        format.m_crColor == GFontStyle::AutoColour || format.m_crColor == COLORREF(-1) ? RGB(0, 0, 0) : format.m_crColor;
    // The text the user is not editing (the page's edges while the text is edited, or the
    // reverse, and the notes of another text) is shown grey on the screen; paper shows
    // everything in its colours.
    bool hidden = false;
    if (view && view->m_bScreenLayout && view->m_pDoc && !IsPrinterDc(dc) && !CWServerItem::IsDrawingForContainer()) {
        if (CTextBody* active = view->m_pDoc->GetActiveBody()) {
            const bool edge = IsPageEdgeKind(ComparedKind(body, bodyKind));
            if (edge != IsPageEdgeKind(ComparedKind(active, active->kind)))
                ink = RGB(128, 128, 128);
            else if (bodyKind == CTextBody::FootnoteBody && HolderOf(body) != HolderOf(active))
                ink = RGB(128, 128, 128);
        }
        hidden = SectionLacksIt(view->m_pDoc, bodyKind, page);
    }
    const COLORREF inkBefore = SetTextColor(dc, ink);

    POINT at{};
    GetCurrentPositionEx(dc, &at);
    if (hidden) {
        // Nothing shows, but the next run still starts after this one.
        int end = at.x;
        if (widths) {
            long long sum = 0;
            for (size_t i = 0; i < text.size(); ++i)
                sum += widths[i];
            end += int((sum + 5) / 10);
        } else {
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
            end += extent.cx;
        }
        SetTextColor(dc, inkBefore);
        SelectObject(dc, before ? before : GetStockObject(DEFAULT_GUI_FONT));
        MoveToEx(dc, end, at.y, nullptr);
        return;
    }
    // Raised and lowered text moves off the baseline (the offset counts downward: raised text
    // has a negative one); the run still ends on it.
    int y = at.y;
    if (raised)
        y += YDirection(dc) * format.m_nBaselineOffset;
    int end = at.x;
    if (widths) {
        DrawTextWithWidths(from, from + int(text.size()), view, dc, widths, body, *drawn, page, at.x, y);
        POINT after{};
        GetCurrentPositionEx(dc, &after);
        end = after.x;
    } else {
        TextOutW(dc, at.x, y, text.c_str(), int(text.size()));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        end += extent.cx;
    }
    // A line broken at an automatic hyphenation point ends with the next character and a
    // hyphen, as the line was measured.
    if (to < body->GetTextLength() - 3 && to - 1 < body->hyphenFlags.GetCount() && (body->hyphenFlags[to - 1] & 2) &&
        body->lines.GetCount() > 0) {
        const int line = body->FindLineAt(to);
        if (line < body->lines.GetCount() && body->lines[line].start == to) {
            for (const char16_t c : {body->text[to], u'-'}) {
                TextOutW(dc, end, y, &c, 1);
                SIZE extent{};
                GetTextExtentPoint32W(dc, &c, 1, &extent);
                end += extent.cx;
            }
        }
    }
    SetTextColor(dc, inkBefore);
    // The format's fonts go with it: nothing of them may stay selected.
    SelectObject(dc, before ? before : GetStockObject(DEFAULT_GUI_FONT));
    MoveToEx(dc, end, at.y, nullptr);
}

void CWView::DrawTextWithWidths(int from, int to, CWView* view, HDC dc, const INT* widths, CTextBody* body,
                                GFontStyle& format, int page, int x, int y)
{
    (void)page;
    if (!dc || !widths || !body || to <= from)
        return;
    std::u16string text = body->GetTextRange(from, to);
    const int count = std::min(int(text.size()), to - from);
    if (count <= 0)
        return;
    std::u16string capitals;
    if (format.ShownText(text.data(), int(text.size()), capitals) != text.data())
        text = capitals;
    // Underlines come from the underline pass; a link's stays with its font.
    GFontStyle plain;
    GFontStyle* run = &format;
    if ((format.m_wEffects & GFontStyle::Underline) && !(format.m_wEffects & GFontStyle::Link)) {
        plain = format;
        plain.m_wEffects &= WORD(~GFontStyle::Underline);
        run = &plain;
    }
    const int modeBefore = SetMapMode(dc, MM_ANISOTROPIC);
    SIZE windowExt{}, viewportExt{};
    POINT windowOrg{};
    GetWindowExtEx(dc, &windowExt);
    GetViewportExtEx(dc, &viewportExt);
    GetWindowOrgEx(dc, &windowOrg);
    const int scaleBefore = GFontStyle::GetDrawingScale();
    // Ten times finer units while the extents stay within 16 bits; at small zooms the widths
    // are rounded to whole units instead.
    const bool fine = std::max(std::abs(windowExt.cx), std::abs(windowExt.cy)) <= 3275;
    std::vector<INT> w(static_cast<size_t>(count));
    int sx = x, sy = y;
    if (fine) {
        SetWindowExtEx(dc, windowExt.cx * 10, windowExt.cy * 10, nullptr);
        SetWindowOrgEx(dc, windowOrg.x * 10, windowOrg.y * 10, nullptr);
        GFontStyle::SetDrawingScale(10);
        std::copy(widths, widths + count, w.begin());
        sx = x * 10;
        sy = y * 10;
    } else {
        GFontStyle::SetDrawingScale(1);
        for (int i = 0; i < count; ++i)
            w[size_t(i)] = (widths[i] + 5) / 10;
    }
    CFont* font = run->GetDisplayFont();
    const HGDIOBJ fontBefore =
        SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));

    const char16_t last = text[size_t(count - 1)];
    const int shown = last == 13 || last == 10 ? count - 1 : count;
    const bool marks = ShowsMarks(dc);
    if (marks)
        for (int i = 0; i < shown; ++i) {
            char16_t& c = text[size_t(i)];
            c = c == u' ' ? u'\u00B7' : c == u'\u3000' ? u'\u25A1' : c;
        }
    if (shown > 0 && std::find(text.begin(), text.begin() + shown, u'\x01') != text.begin() + shown) {
        // A mark that takes no room (a form field's) is left out of the string: it draws
        // nothing, and its advance is none.
        std::u16string drawnText;
        std::vector<INT> drawnWidths;
        for (int i = 0; i < shown; ++i)
            if (text[size_t(i)] != u'\x01') {
                drawnText.push_back(text[size_t(i)]);
                drawnWidths.push_back(w[size_t(i)]);
            }
        if (!drawnText.empty())
            ExtTextOutW(dc, sx, sy, 0, nullptr, drawnText.c_str(), UINT(drawnText.size()), drawnWidths.data());
    } else if (shown > 0) {
        ExtTextOutW(dc, sx, sy, 0, nullptr, text.c_str(), UINT(shown), w.data());
    }
    DrawSpellingMarks(dc, from, from + count, w.data(), body, sx, sy);
    if (view && view->m_pIME && view->m_pIME->Current() && view->m_pIME->Current()->IsComposing())
        DrawImeUnderline(from, dc, from + count, w.data(), body, sx, sy);
    if (marks && shown < count) {
        int markX = sx;
        for (int i = 0; i < shown; ++i)
            markX += w[size_t(i)];
        if (last == 13) {
            TextOutW(dc, markX, sy, u"\u00B6", 1);
        } else {
            // The return arrow of the symbol face.
            const int height = std::max(run->m_nSize, 1) * GFontStyle::GetDrawingScale();
            HFONT symbol = CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, u"Symbol");
            HGDIOBJ old = SelectObject(dc, symbol);
            const char16_t arrow = char16_t(191);
            TextOutW(dc, markX, sy, &arrow, 1);
            SelectObject(dc, old);
            DeleteObject(symbol);
        }
    }
    SelectObject(dc, fontBefore ? fontBefore : GetStockObject(DEFAULT_GUI_FONT));
    SetMapMode(dc, modeBefore);
    if (modeBefore == MM_ANISOTROPIC || modeBefore == MM_ISOTROPIC) {
        SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
        SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
    }
    SetWindowOrgEx(dc, windowOrg.x, windowOrg.y, nullptr);
    GFontStyle::SetDrawingScale(scaleBefore);

    // A page or column break after the run (not the text's own end) shows its label across the
    // line, between rows of dots.
    if (marks && to < body->GetTextLength() - 3 && (body->text[to] == 12 || body->text[to] == 8)) {
        const int line = body->FindLineAt(from);
        if (line >= 0 && line < body->lines.GetCount() - 1) {
            const int left = x - body->MeasureRange(body->lines[line].start, from, TRUE, nullptr, nullptr).cx;
            PaintBreakLabel(dc, left, body->GetLineWidth(line, -1), y,
                            body->text[to] == 12 ? IdsPageBreakLabel : IdsColumnBreakLabel);
        }
    }
    long long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += widths[i];
    MoveToEx(dc, x + int((sum + 5) / 10), y, nullptr);
}

void CWView::DrawTabMark(INT bodyKind, CWView* view, HDC dc, const GFontStyle& format, int page, int tabEnd)
{
    if (!dc)
        return;
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    if (view && SectionLacksIt(view->m_pDoc, bodyKind, page))
        return;
    if (ShowsMarks(dc) && at.x < tabEnd) {
        // Pixels in logical units, from the DC's size of 100 pixels.
        POINT hundred[2]{{0, 0}, {100, 0}};
        DPtoLP(dc, hundred, 2);
        const int pixels100 = std::abs(hundred[1].x - hundred[0].x);
        const int length = std::min(pixels100 / 10, (tabEnd - at.x) - pixels100 / 50);
        SIZE windowExt{1, 1}, viewportExt{1, 1};
        POINT windowOrg{};
        GetWindowExtEx(dc, &windowExt);
        GetViewportExtEx(dc, &viewportExt);
        GetWindowOrgEx(dc, &windowOrg);
        const auto devX = [&](int v) { return windowExt.cx ? int(std::lround(double(v) * viewportExt.cx / windowExt.cx)) : v; };
        const auto devY = [&](int v) { return windowExt.cy ? int(std::lround(double(v) * viewportExt.cy / windowExt.cy)) : v; };
        // Centred in the gap, a quarter of the font's size above the baseline.
        const int x0 = devX(((at.x - windowOrg.x) + (tabEnd - windowOrg.x) - length) / 2);
        const int size = std::max(format.m_nSize, 0) * GFontStyle::GetDrawingScale();
        const int r = devY(at.y - windowOrg.y - YDirection(dc) * size / 4) - 1;
        const int t = std::abs(devX(length)) * (length < 0 ? -1 : 1);
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        if (t >= 2) {
            FillPixels(dc, x0 + 1, r, x0 + t + 1, r + 1, black);
            FillPixels(dc, x0 + t - 1, r - 1, x0 + t, r + 2, black);
        }
        if (t >= 4)
            FillPixels(dc, x0 + t - 3, r - 2, x0 + t - 1, r + 3, black);
        else if (t == 3)
            FillPixels(dc, x0 + t - 2, r - 2, x0 + t - 1, r + 3, black);
        else if (t == 1)
            FillPixels(dc, x0, r, x0 + 1, r + 1, black);
        RestoreDC(dc, saved);
    }
    MoveToEx(dc, tabEnd, at.y, nullptr);
}

void CWView::DrawImeUnderline(int from, HDC dc, int to, const INT* widths, CTextBody* body, int x, int y)
{
    if (!dc || !widths || !body)
        return;
    const int line = y + YDirection(dc) * Fine(50);
    for (int i = from; i < to; ++i) {
        const int width = widths[i - from];
        const BYTE flags = CharFlags(body, i);
        const int end = x + width - ((flags & 0x40) ? Fine(35) : 0);
        if (flags & 0x10)
            PenLine(dc, PS_SOLID, Fine(40), RGB(0, 0, 255), x, end, line);
        else if (flags & 0x20)
            PenLine(dc, PS_SOLID, Fine(20), RGB(0, 0, 255), x, end, line);
        else if (flags & 0x08)
            PenLine(dc, PS_DOT, Fine(20), RGB(0, 0, 255), x, end, line);
        x += width;
    }
}

void CWView::DrawSpellingMarks(HDC dc, int from, int to, const INT* widths, CTextBody* body, int x, int y)
{
    const CWOptions& options = CWOptions::Get();
    if (!dc || !widths || !body || !options.m_bAutoSpell || (IsPrinterDc(dc) && !options.m_bPrintAutoSpell))
        return;
    const int dir = YDirection(dc);
    const int period = std::max(Fine(100), 2), near = Fine(30), far = Fine(80), pad = Fine(20);
    int left = x;
    for (int i = from; i < to;) {
        if (!(CharFlags(body, i) & 4)) {
            left += widths[i - from];
            ++i;
            continue;
        }
        int right = left;
        for (; i < to && (CharFlags(body, i) & 4); ++i)
            right += widths[i - from];
        if (right > left) {
            // Whole periods from the stretch's left, the part past its end clipped away.
            const int periods = (right - left + period - 1) / period;
            std::vector<POINT> zigzag;
            zigzag.reserve(size_t(periods) * 2 + 1);
            for (int k = 0; k < periods; ++k) {
                zigzag.push_back({left + k * period, y + dir * near});
                zigzag.push_back({left + k * period + period / 2, y + dir * far});
            }
            zigzag.push_back({left + periods * period, y + dir * near});
            const int saved = SaveDC(dc);
            const int top = y + dir * (near - pad), bottom = y + dir * (far + pad);
            IntersectClipRect(dc, left - pad, std::min(top, bottom), right, std::max(top, bottom));
            HPEN pen = CreatePen(PS_SOLID, Fine(20), RGB(255, 0, 0));
            HGDIOBJ old = SelectObject(dc, pen);
            Polyline(dc, zigzag.data(), int(zigzag.size()));
            SelectObject(dc, old);
            DeleteObject(pen);
            RestoreDC(dc, saved);
        }
        left = right;
    }
}

void CWView::DrawUnderline(const UnderlineStretch& stretch, CTextBody* body, COLORREF colour, HDC dc)
{
    if (!dc || !stretch.widths || !body)
        return;
    POINT start{stretch.x, stretch.y};
    LPtoDP(dc, &start, 1);
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);

    const int i0 = std::max(stretch.first - stretch.runStart, 0), i1 = stretch.end - stretch.runStart;
    long long x0 = 0;
    for (int i = 0; i < i0; ++i)
        x0 += stretch.widths[i];
    // The device's resolution; paper at its own size, the screen at the view's zoom.
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const double zoom = IsPrinterDc(dc) || !stretch.view ? 1.0 : double(stretch.view->m_fZoom);
    const auto device = [&](long long length, int dpi) {
        const double perHundred = std::floor(dpi * 10 / 2.54 + 0.5);
        const double scale = std::floor(zoom * 1000.0 + 0.5);
        return scale > 0 ? int(std::floor(perHundred * double(length) / scale + 0.5)) : 0;
    };
    long long x = x0;
    for (int i = i0; i < i1; ++i) {
        const int pos = stretch.runStart + i;
        const char16_t c = pos < body->GetTextLength() ? body->text[pos] : 0;
        if (c == 10 || c == 13 || c == 0)
            break;
        x += stretch.widths[i];
    }
    const int left = device(x0 / 10, dpiX) + start.x;
    const int y = device(stretch.size / 12, dpiY) + start.y;
    const int right = left + device(x / 10 - x0 / 10, dpiX);
    if (right > left) {
        if (stretch.kind == 2 && stretch.format) {
            // A row of dots in the text's font, short of the stretch's end.
            const GFontStyle& f = *stretch.format;
            const int height = int(dpiY * double(f.m_nSize) / 254.0 / zoom);
            const CString face = ListedFaceName(f);
            HFONT font = CreateFontW(-height, 0, 0, 0, (f.m_wEffects & GFontStyle::Bold) ? 700 : 400,
                                     BYTE((f.m_wEffects & GFontStyle::Italic) != 0), 0,
                                     BYTE((f.m_wEffects & GFontStyle::StrikeOut) != 0), DEFAULT_CHARSET, 0, 0, 0, 0,
                                     face.GetString());
            HGDIOBJ old = SelectObject(dc, font);
            std::u16string dots = u".";
            SIZE extent{};
            for (int guard = 0; guard < right - left; ++guard) {
                GetTextExtentPoint32W(dc, dots.c_str(), int(dots.size()), &extent);
                if (extent.cx >= right - left || extent.cx <= 0)
                    break;
                dots += u'.';
            }
            SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, colour);
            if (dots.size() > 1)
                TextOutW(dc, left, y, dots.c_str(), int(dots.size() - 1));
            SelectObject(dc, old);
            DeleteObject(font);
        } else {
            const int kind = stretch.kind;
            const int style = kind == 0 || kind == 1 || kind == 3 || kind == 4 ? kind : PS_SOLID;
            const int lines = std::max(device(stretch.size / 18, dpiY), 1);
            HPEN pen = CreatePen(style, 1, colour);
            HGDIOBJ old = SelectObject(dc, pen);
            for (int k = 0; k < lines; ++k) {
                MoveToEx(dc, left, y + k, nullptr);
                LineTo(dc, right, y + k);
            }
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    RestoreDC(dc, saved);
}
