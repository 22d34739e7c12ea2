/*
 * Works out where each unit of a line stretch stands and which way it reads. The constructor does
 * all the work: it takes order and direction from GDI, then lays the caller's own advances out in
 * that order. Pieces and the accessors only read the result. When the constructor returns early
 * the tables stay empty, which they take as plain logical order, with LeftOf giving 0 for every
 * unit.
 */
#include "apps/qvwrite/text/VisualOrder.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace {

// Units of the scripts that read right to left, and the marks that change direction: text
// without any keeps its logical order in a left-to-right paragraph.
bool MayReorder(std::u16string_view text)
{
    for (char16_t c : text)
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
            (c >= 0xD802 && c <= 0xD803) || c == 0xD83A || c == 0xD83B)
            return true;
    return false;
}

} // namespace

CVisualOrder::CVisualOrder(HDC dc, std::u16string_view text, const INT* advances, bool rightToLeft)
{
    const size_t n = text.size();
    if (n == 0 || !advances || (!rightToLeft && !MayReorder(text)))
        return;
    std::vector<UINT> order(n, 0);
    std::vector<int> dx(n, 0), caret(n, 0);
    GCP_RESULTSW r{};
    r.lStructSize = sizeof r;
    r.lpOrder = order.data();
    r.lpDx = dx.data();
    r.lpCaretPos = caret.data();
    const UINT align = GetTextAlign(dc);
    // The paragraph direction reaches GDI through the context's text alignment, which is restored
    // right after the call.
    SetTextAlign(dc, (align & ~UINT(TA_RTLREADING)) | (rightToLeft ? TA_RTLREADING : 0));
    const DWORD placed = GetCharacterPlacementW(dc, text.data(), int(n), 0, &r, GCP_REORDER);
    SetTextAlign(dc, align);
    if (!placed && n > 0)
        return;
    m_place.assign(n, 0);
    std::vector<size_t> at(n, 0);
    for (size_t i = 0; i < n; ++i) {
        m_place[i] = int(std::min<UINT>(order[i], UINT(n - 1)));
        at[size_t(m_place[i])] = i;
    }
    // GDI's caret stands on each unit's leading edge: its right side where it reads right to left.
    std::vector<int> gdiLeft(n, 0);
    // dx runs by visual place, caret by unit. Two right-to-left units 10 wide have left edges 10
    // and 0 and carets 20 and 10; each caret lies right of its edge.
    int x = 0;
    for (size_t k = 0; k < n; ++k) {
        gdiLeft[at[k]] = x;
        x += dx[k];
    }
    // The paragraph's direction remains for a first unit without width.
    m_rtl.assign(n, rightToLeft);
    for (size_t i = 0; i < n; ++i)
        if (dx[size_t(m_place[i])] > 0)
            m_rtl[i] = caret[i] > gdiLeft[i];
    // Zero-width units read as the unit before them.
    for (size_t i = 1; i < n; ++i)
        if (dx[size_t(m_place[i])] <= 0)
            m_rtl[i] = m_rtl[i - 1];
    m_left.assign(n, 0);
    long long left = 0;
    for (size_t k = 0; k < n; ++k) {
        m_left[at[k]] = left;
        left += advances[at[k]];
    }
    // A lone right-to-left unit keeps its place but is still not logical.
    m_logical = true;
    for (size_t i = 0; i < n && m_logical; ++i)
        m_logical = m_place[i] == int(i) && !m_rtl[i];
}

std::vector<std::pair<int, int>> CVisualOrder::Pieces(int a, int b) const
{
    std::vector<std::pair<int, int>> out;
    for (int i = a; i < b;) {
        int j = i + 1;
        if (!m_place.empty()) {
            const bool rtl = m_rtl[size_t(i)];
            // Places must rise by one, or fall by one in right-to-left text. Places 0, 1, 4, 3, 2
            // with the last three right-to-left give [0, 2) and [2, 5).
            while (j < b && m_rtl[size_t(j)] == rtl && m_place[size_t(j)] == m_place[size_t(j - 1)] + (rtl ? -1 : 1))
                ++j;
        } else {
            j = b;
        }
        out.emplace_back(i, j);
        i = j;
    }
    return out;
}
