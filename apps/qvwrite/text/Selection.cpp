// The selection shown as a translucent blue tint over the selected part of each line, so that
// the text and its colours stay visible under it.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/LayoutState.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The 10 x 10 tile stretched over each selected rectangle; made once per process.
struct HighlightTile {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HighlightTile()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 10;
        info.bmiHeader.biHeight = 10;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        const COLORREF colour = RGB(14, 116, 216);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        Rectangle(dc, 0, 0, 10, 10);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    ~HighlightTile()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// r in logical units, normalised: extents are given as positive sizes from the smaller corner.
void DrawHighlightRect(const RECT& r, HDC dc)
{
    static HighlightTile tile;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 92, 0};
    const int x = std::min(r.left, r.right), y = std::min(r.top, r.bottom);
    AlphaBlend(dc, x, y, std::abs(r.right - r.left), std::abs(r.bottom - r.top), tile.dc, 0, 0, 10, 10, blend);
}

bool IsBreakOrMark(char16_t c) { return c == 8 || c == 12 || c == 13; }

} // namespace

void CTextBody::DrawSelection(HDC dc, int first, int end, int selStart, int selEnd, int frame, int)
{
    if (selStart == selEnd || (document && document->GetActiveBody() != this))
        return;
    const int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    const int from = std::max(FindLineAt(s), first);
    const int to = std::min({FindLineAt(e - 1) + 1, end, lines.GetCount() - 1});
    for (int a = from; a < to; ++a) {
        const int lineStart = lines[a].start, lineEnd = lines[a + 1].start;
        const int partStart = std::max(s, lineStart);
        int partEnd = std::min(e, lineEnd);
        if (partEnd <= partStart)
            continue;
        const GParaStyle& P = GetParaStyle(FindParagraphOfLine(a));
        const bool left = P.m_nAlign <= 1;
        int E = partEnd;
        if (!left) {
            // Breaks and marks at the end take no tint; nor do trailing spaces.
            while (partEnd > lineStart + 1 && IsBreakOrMark(text[partEnd - 1]))
                --partEnd;
            E = partEnd;
            if (e >= lineEnd) {
                E = lineEnd;
                while (E > lineStart + 1 && IsBreakOrMark(text[E - 1]))
                    --E;
            }
        }
        auto counts = [&](int p) {
            if (left)
                return TRUE;
            for (int i = p; i < E; ++i)
                if (text[i] != u' ')
                    return TRUE;
            return FALSE;
        };
        const int W1 = MeasureRange(lineStart, partStart, counts(partStart), nullptr, nullptr).cx;
        const int A1 = wlayout::AlignmentOffset();
        const int W2 = MeasureRange(lineStart, partEnd, counts(partEnd), nullptr, nullptr).cx;
        const int A2 = wlayout::AlignmentOffset();
        // Each line's rectangle is placed from the line's own origin; the context then returns
        // to the frame's.
        const POINT origin = GetLineOriginInFrame(a, frame);
        POINT frameOrigin{};
        GetWindowOrgEx(dc, &frameOrigin);
        SetWindowOrgEx(dc, frameOrigin.x - origin.x, frameOrigin.y + origin.y, nullptr);
        const int height = lines[a + 1].top - lines[a].top;
        RECT r{A2 + W1 - A1, 0, W2 <= 2 ? A2 + 20 : W2, height};
        // Flow y grows downward; the device's grows upward.
        DrawHighlightRect(RECT{r.left, -r.top, r.right, -r.bottom}, dc);
        SetWindowOrgEx(dc, frameOrigin.x, frameOrigin.y, nullptr);
    }
}
