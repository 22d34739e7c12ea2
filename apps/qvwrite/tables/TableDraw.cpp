// Drawing a range of a table's rows: each real cell's background, its text through the cell
// body's own line drawing, and its four border lines.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace {

// Flow y grows downward; MM_LOMETRIC's grows upward.
int DevY(int y) { return -y; }

void FillBackground(HDC dc, CTableItemCell* cell, const RECT& r)
{
    CWTableCellBackground* background = cell->m_pBackground;
    const COLORREF colour = background ? background->GetDisplayColor() : COLORREF(-1);
    if (colour == COLORREF(-1))
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT device{r.left, DevY(r.top), r.right, DevY(r.bottom)};
    FillRect(dc, &device, brush);
    DeleteObject(brush);
}

void DrawBorder(HDC dc, const TableBorderLine& line, int x0, int y0, int x1, int y1)
{
    if (!line.visible)
        return;
    LOGBRUSH brush{BS_SOLID, line.colour, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, DWORD(std::max<INT>(line.width, 1)), &brush, 0,
                            nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, DevY(y0), nullptr);
    LineTo(dc, x1, DevY(y1));
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawCellText(HDC dc, CTableItemCell* cell, int left, int top, int page)
{
    auto* content = dynamic_cast<CWTableCellContent*>(cell->GetContent());
    CTextBody* body = content ? content->GetBody() : nullptr;
    int first = 0, end = 0;
    if (!body || !body->GetFrameLines(0, first, end))
        return;
    const RECT in = content->GetInsets();
    const int saved = SaveDC(dc);
    // The cell body draws from its own origin: move the window so that origin lands inside the
    // cell's insets.
    POINT org{};
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.x - (left + in.left), org.y + (top + in.top), nullptr);
    body->DrawLines(end, first, dc, 0, page);
    RestoreDC(dc, saved);
}

} // namespace

void CTable::Draw(HDC dc, int first, int last, int left, int top, int page)
{
    if (!dc || m_rows.empty())
        return;
    first = std::max(first, 0);
    last = last < 0 || last >= GetRowCount() ? GetRowCount() - 1 : last;
    int y = top;
    for (int r = first; r <= last; ++r) {
        TableRow* row = m_rows[size_t(r)];
        int x = left;
        for (CTableItem* item : row->m_items) {
            const int width = item->GetWidth();
            if (item->m_nKind == CTableItem::RealCell) {
                auto* cell = static_cast<CTableItemCell*>(item);
                // A cell spanning rows below the range is drawn down to the range's end.
                int height = row->m_nHeight;
                for (TableRow* spanned : cell->m_spannedRows) {
                    const int index = IndexOfRow(spanned);
                    if (index > r && index <= last)
                        height += spanned->m_nHeight;
                }
                const RECT box{x, y, x + width, y + height};
                FillBackground(dc, cell, box);
                DrawCellText(dc, cell, x, y, page);
                const auto flags = cell->GetSideFlags();
                // Lines are stored left, right, top, bottom; the flags run left, top, right, bottom.
                if (flags[0])
                    DrawBorder(dc, cell->m_lines[0], box.left, box.top, box.left, box.bottom);
                if (flags[2])
                    DrawBorder(dc, cell->m_lines[1], box.right, box.top, box.right, box.bottom);
                if (flags[1])
                    DrawBorder(dc, cell->m_lines[2], box.left, box.top, box.right, box.top);
                if (flags[3])
                    DrawBorder(dc, cell->m_lines[3], box.left, box.bottom, box.right, box.bottom);
            }
            x += width;
        }
        y += row->m_nHeight;
    }
}
