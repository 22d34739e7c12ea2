// Continuous underlines of a line stretch: one stroke for each stretch of equal underline kind,
// so that an underline does not break where the font, its size or the colour changes.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wlayout {

void DrawUnderline(HDC dc, int kind, int thickness, COLORREF colour, int x0, int x1, int baseline)
{
    if (x1 <= x0)
        return;
    int width = std::max(1, thickness / 16);
    const DWORD unit = DWORD(std::max(width, 5));
    DWORD dots[2] = {unit, unit}, dashes[2] = {3 * unit, 2 * unit};
    const DWORD* pattern = nullptr;
    switch (kind) {
    case 2: pattern = dots; break;
    case 3: pattern = dashes; break;
    case 4: width *= 2; break;
    default: break;
    }
    // The flow's y grows downward, MM_LOMETRIC's upward.
    const int y = -(baseline + thickness / 8 + width / 2);
    LOGBRUSH brush{BS_SOLID, colour, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | (pattern ? PS_USERSTYLE : PS_SOLID) | PS_ENDCAP_FLAT, DWORD(width), &brush,
                            pattern ? 2 : 0, pattern);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

bool HasContinuousUnderline(const GFontStyle& f)
{
    return (f.m_wEffects & f.m_wEffectMask & GFontStyle::Underline) != 0;
}

COLORREF InkOf(const GFontStyle& f)
{
    return f.m_crColor == GFontStyle::AutoColour || f.m_crColor == COLORREF(-1) ? RGB(0, 0, 0) : f.m_crColor;
}

HFONT SelectWithoutUnderline(HDC dc)
{
    LOGFONTW lf{};
    if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf) != int(sizeof lf) || !lf.lfUnderline)
        return nullptr;
    lf.lfUnderline = 0;
    HFONT plain = CreateFontIndirectW(&lf);
    if (plain)
        SelectObject(dc, plain);
    return plain;
}

} // namespace wlayout

using namespace wlayout;

namespace {

// Dashed, dotted, dash-dotted and dash-dot-dotted lines are kinds of their own; every other
// value, unset included, is the plain line.
int LineKind(const GFontStyle& f)
{
    const int kind = f.m_nUnderlineKind;
    return kind >= 1 && kind <= 4 ? kind : 0;
}

bool IsUnderlineGap(char16_t c) { return c == u' ' || c == 0x3000; }

} // namespace

void CTextBody::DrawUnderlineSpans(HDC dc, CWView* view, const INT* advances, int from, int to, POINT start)
{
    if (!advances || to <= from)
        return;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Device x of each character's left edge, from the advances (hundredths of a millimetre).
    std::vector<int> xAt(size_t(to - from + 1));
    long long sum = 0;
    for (int i = from; i <= to; ++i) {
        xAt[size_t(i - from)] = start.x + int(sum / 10);
        if (i < to)
            sum += advances[i - from];
    }
    struct Piece {
        int from, to;
        const GFontStyle* format;
    };
    // Pieces end at format changes; tabs (their leaders underline themselves), objects and
    // breaks are pieces of their own that carry no underline.
    auto isBreak = [](char16_t c) { return c == 9 || c == 1 || c == 10 || c == 13 || c == 12 || c == 8; };
    std::vector<Piece> pieces;
    for (int p = from; p < to;) {
        const int run = FindCharRunAt(p);
        int q = std::min(to, charRuns[run + 1].start);
        if (isBreak(text[p])) {
            q = p + 1;
        } else {
            for (int i = p + 1; i < q; ++i)
                if (isBreak(text[i])) {
                    q = i;
                    break;
                }
        }
        const GFontStyle& f = GetRunFontStyle(run);
        const bool underlined = !isBreak(text[p]) && HasContinuousUnderline(f);
        if (underlined && f.m_nUnderlineKind == GFontStyle::UnderlineWords) {
            // Under the words only: the spaces between them are pieces of their own, bare.
            for (int a = p; a < q;) {
                const bool space = IsUnderlineGap(text[a]);
                int b = a + 1;
                while (b < q && IsUnderlineGap(text[b]) == space)
                    ++b;
                pieces.push_back({a, b, space ? nullptr : &f});
                a = b;
            }
        } else {
            pieces.push_back({p, q, underlined ? &f : nullptr});
        }
        p = q;
    }
    for (size_t g = 0; g < pieces.size();) {
        if (!pieces[g].format) {
            ++g;
            continue;
        }
        size_t e = g;
        double weighted = 0;
        long long total = 0;
        for (; e < pieces.size() && pieces[e].format; ++e) {
            const int size = pieces[e].format->m_nSize > 0 ? pieces[e].format->m_nSize : 42;
            const int length = pieces[e].to - pieces[e].from;
            weighted += double(size) * double(size) * length;
            total += length;
        }
        const int thickness = int(std::sqrt(weighted / double(total))) + 1;
        // Each stretch of one kind in one stroke, in the colour its first piece has, drawn by
        // the view to its device's pixels.
        for (size_t s = g; s < e;) {
            size_t t = s + 1;
            while (t < e && LineKind(*pieces[t].format) == LineKind(*pieces[s].format))
                ++t;
            const GFontStyle& first = *pieces[s].format;
            const CWView::UnderlineStretch stretch{view, pieces[s].from, pieces[t - 1].to, advances, thickness, from,
                                                   LineKind(first), &first, start.x, -start.y};
            CWView::DrawUnderline(stretch, this, InkOf(first), dc);
            s = t;
        }
        g = e;
    }
}
