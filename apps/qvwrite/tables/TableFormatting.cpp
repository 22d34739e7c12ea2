// Borders, margins and backgrounds of a table's cells, applied to every cell or to the selected
// ones; a shared edge's two sides are kept consistent.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

namespace {

enum : int { SideLeft = 1, SideRight = 2, SideTop = 4, SideBottom = 8 };
// Draw-flag slots: left, top, right, bottom.
enum : size_t { FlagLeft = 0, FlagTop = 1, FlagRight = 2, FlagBottom = 3 };
// Line slots: left, right, top, bottom.
int LineOfSide(int side) { return side == SideLeft ? 0 : side == SideRight ? 1 : side == SideTop ? 2 : 3; }

// The item of row standing for cell (the cell itself or its reference); none when absent.
size_t IndexOfCellIn(const TableRow* row, CTableItemCell* cell)
{
    for (size_t i = 0; i < row->m_items.size(); ++i)
        if (row->m_items[i]->GetCell() == cell)
            return i;
    return row->m_items.size();
}

void ClearFlag(CTableItem* item, size_t slot)
{
    std::array<BYTE, 4> flags = item->GetSideFlags();
    flags[slot] = 0;
    item->SetSideFlags(flags[0], flags[1], flags[2], flags[3]);
}

void ForEachTarget(CTable& table, BOOL all, auto&& apply)
{
    if (all) {
        for (TableRow* row : table.m_rows)
            for (CTableItem* item : std::vector<CTableItem*>(row->m_items))
                apply(item);
    } else {
        for (CTableItem* item : std::vector<CTableItem*>(table.m_selection))
            apply(item);
    }
}

} // namespace

void CTable::ApplyBorder(int mask, const TableBorderLine& line, BOOL mode, BOOL all)
{
    ForEachTarget(*this, all, [&](CTableItem* item) { ApplyCellBorder(mask, line, mode, item); });
    FitRowHeights();
}

void CTable::ApplyContentOption(const CWTableCellContentOption& option, BOOL all)
{
    ForEachTarget(*this, all, [&](CTableItem* item) { item->SetContentOption(option); });
}

void CTable::ApplyBackground(CWTableCellBackground* background, BOOL all)
{
    ForEachTarget(*this, all, [&](CTableItem* item) { item->SetBackground(background); });
}

void CTable::ApplyCellBorder(int mask, const TableBorderLine& given, BOOL mode, CTableItem* item)
{
    CTableItemCell* c = item ? item->GetCell() : nullptr;
    if (!c || !c->m_pRow)
        return;
    const int defined = c->GetDefinedSides();
    item->SetBorder(mask, given, mode);
    if (given.type > 4)
        return;

    // The rows the cell covers, top to bottom, and its extent.
    std::vector<TableRow*> covered{c->m_pRow};
    covered.insert(covered.end(), c->m_spannedRows.begin(), c->m_spannedRows.end());
    const int left = c->LeftInRow();
    const int right = left + c->GetWidth();
    const int ownIndex = IndexOfRow(c->m_pRow);
    const int lastIndex = IndexOfRow(covered.back());

    // A neighbour's facing side is treated only when it is simple and defined as the cell's.
    auto treat = [&](CTableItem* n, int side, int facing, size_t facingFlag, bool oppose) {
        TableBorderLine* faced = n->GetBorderLinePtr(LineOfSide(facing));
        if (!faced || faced->type > 4)
            return;
        if (((n->GetDefinedSides() & facing) != 0) != ((defined & side) != 0))
            return;
        if (mode) {
            ClearFlag(n, facingFlag);
            return;
        }
        TableBorderLine line(given);
        if (oppose)
            line.visible = faced->visible ? 0 : 1;
        n->SetBorder(facing, line, mode);
    };
    auto within = [&](TableRow* row, int facing, size_t facingFlag, bool oppose, int side) {
        int x = 0;
        for (CTableItem* n : std::vector<CTableItem*>(row->m_items)) {
            const int w = n->GetWidth();
            if (x >= left && x + w <= right && n->GetCell() != c)
                treat(n, side, facing, facingFlag, oppose);
            x += w;
        }
    };

    for (int side : {SideLeft, SideRight, SideTop, SideBottom}) {
        if (mask != 0 && mask != 15 && mask != side)
            continue;
        switch (side) {
        case SideLeft:
        case SideRight:
            for (TableRow* row : covered) {
                const size_t at = IndexOfCellIn(row, c);
                if (at >= row->m_items.size())
                    continue;
                if (side == SideLeft && at > 0)
                    treat(row->m_items[at - 1], side, SideRight, FlagRight, false);
                else if (side == SideRight && at + 1 < row->m_items.size())
                    treat(row->m_items[at + 1], side, SideLeft, FlagLeft, mask == SideRight);
            }
            break;
        case SideTop:
            if (ownIndex > 0)
                within(m_rows[size_t(ownIndex - 1)], SideBottom, FlagBottom, false, side);
            break;
        default:
            if (lastIndex >= 0 && lastIndex + 1 < GetRowCount())
                within(m_rows[size_t(lastIndex + 1)], SideTop, FlagTop, mask == SideBottom, side);
            break;
        }
    }

    if (CTableCellContent* content = GetCurrentCellContent())
        if (CTextBody* body = content->GetBody())
            body->ReformatRange(0, std::max(body->GetTextLength() - 1, 0), TRUE, FALSE, FALSE);
}

void CTable::ResolveSharedBorders()
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        TableRow* row = m_rows[r];
        TableRow* next = r + 1 < m_rows.size() ? m_rows[r + 1] : nullptr;
        size_t q = 0;
        int qLeft = 0, rLeft = 0;
        for (size_t i = 0; i < row->m_items.size(); ++i) {
            CTableItem* item = row->m_items[i];
            const int rRight = rLeft + item->GetWidth();
            while (next && q < next->m_items.size() && qLeft + next->m_items[q]->GetWidth() <= rRight) {
                CTableItem* below = next->m_items[q];
                const bool bottom = (item->GetDefinedSides() & SideBottom) != 0;
                const bool top = (below->GetDefinedSides() & SideTop) != 0;
                if (bottom != top && below->GetCell() != item->GetCell()) {
                    TableBorderLine line(0, 0);
                    if (bottom) {
                        item->GetBorderLine(line, LineOfSide(SideBottom));
                        below->SetBorder(SideTop, line, TRUE);
                    } else {
                        below->GetBorderLine(line, LineOfSide(SideTop));
                        item->SetBorder(SideBottom, line, TRUE);
                    }
                }
                qLeft += below->GetWidth();
                ++q;
            }
            if (i + 1 < row->m_items.size()) {
                CTableItem* n = row->m_items[i + 1];
                const bool rDefined = (item->GetDefinedSides() & SideRight) != 0;
                const bool nDefined = (n->GetDefinedSides() & SideLeft) != 0;
                if (rDefined != nDefined && n->GetCell() != item->GetCell()) {
                    TableBorderLine line(0, 0);
                    if (rDefined) {
                        item->GetBorderLine(line, LineOfSide(SideRight));
                        n->SetBorder(SideLeft, line, TRUE);
                    } else {
                        n->GetBorderLine(line, LineOfSide(SideLeft));
                        item->SetBorder(SideRight, line, TRUE);
                    }
                }
            }
            rLeft = rRight;
        }
    }
}

void CTable::SetShadeBackground(COLORREF back, COLORREF fore, int percent, int shading)
{
    if (m_selection.empty())
        return;
    auto* background = new CWTableCellBackgroundShadeStyle(0, back, fore, percent, shading);
    background->AddRef();
    for (CTableItem* item : m_selection)
        item->SetBackground(background);
    background->Release();
}

void CTable::SetShadeBackColour(COLORREF colour)
{
    for (CTableItem* item : m_selection)
        if (CWTableCellBackground* background = *item->GetBackgroundPtr())
            background->SetBackColor(colour);
}
