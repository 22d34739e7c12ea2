#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <climits>

namespace {
// Side codes of the stored line order (left, right, top, bottom).
constexpr INT kSideOfLine[4] = {0, 2, 1, 3};
// Draw-flag index (left, top, right, bottom) of the stored line order.
constexpr int kFlagOfLine[4] = {0, 2, 1, 3};
} // namespace

CTableItem::~CTableItem() = default;

void CTableItem::SetRow(TableRow* row) { m_pRow = row; }

CTableItemCell::CTableItemCell(TableRow* row, int width) : m_nWidth(std::max(width, 10))
{
    m_pRow = row;
    m_nKind = RealCell;
    for (int i = 0; i < 4; ++i)
        m_lines[i].side = kSideOfLine[i];
}

CTableItemCell::~CTableItemCell()
{
    delete m_pContent;
    if (m_pBackground)
        m_pBackground->Release();
}

int CTableItemCell::GetHeight()
{
    int h = m_pRow ? m_pRow->m_nHeight : 0;
    for (TableRow* r : m_spannedRows)
        h += r->m_nHeight;
    return h;
}

void CTableItemCell::SetHeight(int h, BOOL setMinimum)
{
    if (m_spannedRows.empty()) {
        if (h >= 0 && m_pRow)
            m_pRow->FitHeight(h);
        if (setMinimum && m_pRow)
            m_pRow->m_nMinHeight = h;
    } else {
        TableRow* last = m_spannedRows.back();
        const int share = h + last->m_nHeight - GetHeight();
        if (share >= 0)
            last->FitHeight(share);
        if (setMinimum)
            last->m_nMinHeight = share;
    }
    if (m_pContent)
        m_pContent->UpdateHeight();
}

BOOL CTableItemCell::IsHeightFree() { return GetHeightRule() != TableRow::Exact; }

void CTableItemCell::SetWidth(int width)
{
    const int minimum = m_pContent ? m_pContent->GetMinWidth() : 10;
    m_nWidth = std::max(width, minimum);
    if (m_pContent)
        m_pContent->UpdateWidth();
}

int CTableItemCell::GetMinHeight()
{
    int h = m_pRow ? m_pRow->m_nMinHeight : 0;
    for (TableRow* r : m_spannedRows)
        h += r->m_nMinHeight;
    return h;
}

void CTableItemCell::AddSpannedRow(TableRow* row)
{
    if (std::find(m_spannedRows.begin(), m_spannedRows.end(), row) != m_spannedRows.end())
        return;
    CTable* table = row->m_pTable;
    // A row not yet in the table counts as after all rows.
    auto index = [&](TableRow* r) {
        const int i = table ? table->IndexOfRow(r) : -1;
        return i < 0 ? INT_MAX : i;
    };
    const int at = index(row);
    auto pos = std::find_if(m_spannedRows.begin(), m_spannedRows.end(), [&](TableRow* r) { return index(r) > at; });
    m_spannedRows.insert(pos, row);
}

void CTableItemCell::RemoveSpannedRow(TableRow* row)
{
    auto it = std::find(m_spannedRows.begin(), m_spannedRows.end(), row);
    if (it != m_spannedRows.end())
        m_spannedRows.erase(it);
}

void CTableItemCell::SetBorder(int mask, const TableBorderLine& line, BOOL keepVisibility)
{
    bool selected[4] = {};
    switch (mask) {
    case 0: case 15: std::fill(std::begin(selected), std::end(selected), true); break;
    case 1: selected[0] = true; break;
    case 2: selected[1] = true; break;
    case 4: selected[2] = true; break;
    case 8: selected[3] = true; break;
    default: return;
    }
    const bool single = mask == 1 || mask == 2 || mask == 4 || mask == 8;
    for (int i = 0; i < 4; ++i) {
        if (!selected[i] || &line == &m_lines[i])
            continue;
        const INT wasVisible = m_lines[i].visible;
        m_lines[i] = line;
        m_lines[i].side = kSideOfLine[i];
        if (single && !keepVisibility)
            m_lines[i].visible = !wasVisible;
        if (mask != 0)
            m_drawSide[size_t(kFlagOfLine[i])] = 1;
    }
}

void CTableItemCell::SetContentOption(const CWTableCellContentOption& option)
{
    if (&option == &m_option)
        return;
    const bool sides = option.left != m_option.left || option.right != m_option.right;
    m_option = option;
    // The side margins narrow or widen the text's lines.
    if (sides && m_pContent)
        m_pContent->UpdateWidth();
}

void CTableItemCell::GetBorderLine(TableBorderLine& out, int index)
{
    if (index >= 0 && index < 4)
        out = m_lines[index];
}

TableBorderLine* CTableItemCell::GetBorderLinePtr(int index) { return index >= 0 && index < 4 ? &m_lines[index] : nullptr; }

void CTableItemCell::SetBackground(CWTableCellBackground* background) { CWRefCount::Assign(m_pBackground, background); }

int CTableItemCell::GetHeightRule()
{
    TableRow* last = GetLastRow();
    return last ? last->m_nRule : TableRow::Auto;
}

void CTableItemCell::SetHeightRule(int rule)
{
    auto set = [rule](TableRow* r) {
        r->m_nRule = rule;
        r->m_nMinHeight = r->m_nHeight;
    };
    if (m_pRow)
        set(m_pRow);
    for (TableRow* r : m_spannedRows)
        set(r);
}

TableRow* CTableItemCell::GetLastRow() { return m_spannedRows.empty() ? m_pRow : m_spannedRows.back(); }

void CTableItemCell::SetSideFlags(BYTE left, BYTE top, BYTE right, BYTE bottom) { m_drawSide = {left, top, right, bottom}; }

CTableItemCell* CTableItemCell::Clone(TableRow* row, CTextBody* anchor, BOOL withText)
{
    auto* copy = new CTableItemCell(row, m_nWidth);
    copy->SetBorders(m_nDefinedSides, m_lines);
    copy->m_option = m_option;
    copy->SetBackground(m_pBackground);
    copy->m_vAlign = m_vAlign;
    if (m_pContent)
        copy->SetContent(withText ? m_pContent->CloneWithText(copy, anchor) : m_pContent->Clone(copy, anchor));
    return copy;
}

void CTableItemCell::SetContent(CTableCellContent* content)
{
    m_pContent = content;
    if (content)
        content->UpdateSize();
}

SIZE CTableItemCell::GetSize() { return SIZE{m_nWidth, GetHeight()}; }

int CTableItemCell::TextDrop(int height)
{
    if (m_vAlign == 0 || !m_pContent)
        return 0;
    const int room = height - m_pContent->GetNeededHeight();
    if (room <= 0)
        return 0;
    return m_vAlign == 2 ? room : room / 2;
}

void CTableItemCell::SetBorders(int definedSides, const TableBorderLine (&lines)[4])
{
    m_nDefinedSides = definedSides;
    for (int i = 0; i < 4; ++i)
        m_lines[i] = lines[i];
}

void CTableItemCell::GetBorders(int& definedSides, TableBorderLine (&lines)[4])
{
    definedSides = m_nDefinedSides;
    for (int i = 0; i < 4; ++i)
        lines[i] = m_lines[i];
}

void CTableItemCell::MatchLineTypes()
{
    TableBorderLine& left = m_lines[0];
    TableBorderLine& right = m_lines[1];
    TableBorderLine& top = m_lines[2];
    TableBorderLine& bottom = m_lines[3];
    auto take = [](TableBorderLine& to, const TableBorderLine& from) {
        to.SetLineType(from.type);
        to.colour = from.colour;
        to.width = from.width;
    };
    if (left.type < 5)
        return;
    if (top.type > 4 && top.type == left.type) {
        if (right.type != left.type)
            take(right, left);
        if (bottom.type != top.type)
            take(bottom, top);
    } else if (bottom.type > 4 && bottom.type == left.type) {
        if (top.type != bottom.type)
            take(top, bottom);
        if (right.type != left.type)
            take(right, left);
    }
}

BOOL CTableItemCell::GetNumber(int& value)
{
    value = 0;
    if (!m_pContent)
        return TRUE;
    const CTextBody* body = m_pContent->GetBody();
    const std::u16string text = body->GetTextRange(0, body->GetTextLength() - 3);
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            value = 0;
            return FALSE;
        }
        // Wraps as the 32-bit original does, without overflowing a signed value.
        value = int(unsigned(value) * 10u + unsigned(c - u'0'));
    }
    return TRUE;
}

BOOL CTableItemCell::GetPlainText(CString& out)
{
    out.Empty();
    if (!m_pContent)
        return TRUE;
    const CTextBody* body = m_pContent->GetBody();
    for (char16_t c : body->GetTextRange(0, body->GetTextLength() - 3))
        if (c != 1)
            out.AppendChar(c);
    return TRUE;
}

CTableItemRef::CTableItemRef(TableRow* row, CTableItemCell* cell) : m_pCell(cell)
{
    m_pRow = row;
    m_nKind = Reference;
}

CTableItemRef::~CTableItemRef() = default;

void CTableItemRef::SetRow(TableRow* row)
{
    m_pRow = row;
    m_pCell->AddSpannedRow(row);
}

int CTableItem::LeftInRow() const
{
    int x = 0;
    if (m_pRow)
        for (CTableItem* other : m_pRow->m_items) {
            if (other == this)
                break;
            x += other->GetWidth();
        }
    return x;
}
