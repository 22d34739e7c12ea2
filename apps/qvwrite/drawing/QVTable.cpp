/*
 * Builds a CTable from the rows a filter supplies and exports it again as plain records. AddRow
 * appends a row with a single cell, FillRow splits that cell and its nested rows recursively, and
 * AddRow then converts the widths from twips. GetTableData walks the finished table and allocates
 * the records for the caller. The table is reference counted and can be exchanged through
 * SetCTable, and its selection serves as scratch space during filling, so a selection made earlier
 * does not survive AddRow.
 */
#include "apps/qvwrite/drawing/QVTable.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "platform/com/ObjBase.h"

#include <algorithm>
#include <vector>

namespace {

// Cell line index (left, right, top, bottom) and its own-line flag.
constexpr int kSideFlag[4] = {1, 2, 4, 8};

TableBorderLine LineFromRecord(const WIE_TableBorder& b)
{
    // Colour -1 means no border, so the result is an invisible line.
    if (b.nColor == -1) {
        TableBorderLine empty(0, 0);
        empty.visible = 0;
        return empty;
    }
    // In tables the line's width is both widths together; the fourth field is the line type.
    const LONGLONG width = LONGLONG(b.nOutWidth) + b.nInWidth;
    return TableBorderLine::FromFilterBorder(
        FilterBorderRecord{INT(b.nColor), 0, INT(std::clamp<LONGLONG>(width, 0, 0x7FFFFFFF)), b.nDistance});
}

WIE_TableBorder RecordFromLine(const TableBorderLine& line)
{
    FilterBorderRecord r;
    line.ToFilterBorder(r);
    WIE_TableBorder b;
    b.nColor = r.colour;
    b.nOutWidth = r.second;
    b.nInWidth = r.width;
    // The style goes into nDistance, the same field LineFromRecord reads the line type from.
    b.nDistance = r.style;
    return b;
}

// The colour a background stands for; a solid shading is its fore colour.
LONG BackgroundColour(CWTableCellBackground* background)
{
    if (!background)
        return -1;
    int cls = -1;
    void* data = background->GetData(cls);
    if (cls == 0 && data) {
        // Class 0 identifies the shade style, the only kind whose data may be cast to these
        // values.
        const auto& v = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(data);
        if (v.shading == -1)
            return LONG(v.foreColour);
    }
    return LONG(background->GetDisplayColor());
}

} // namespace

CQVTable::CQVTable() : m_pTable(new CTable) {}

CQVTable::~CQVTable()
{
    // Gives up the one reference this object holds, whether on its own table or on one from
    // SetCTable.
    if (m_pTable)
        m_pTable->Release();
}

HRESULT WINAPI CQVTable::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(
        impex::ClassRegistration{&CLSID_QVTable, u"QVTable", u"Orvanta.QVTable", impex::LibQVWrite}, bRegister);
}

// Splits item into the row's cells, fills each and recurses into nested rows. Row height and size
// type are not read here; AddRow takes them from the outermost row only.
void CQVTable::FillRow(CTableItem* item, const WIE_TableRowData_Import& row, int depth)
{
    if (row.nCells <= 0 || !row.pCells)
        return;
    CTable& t = *m_pTable;
    t.m_selection.clear();
    t.SelectCell(item, FALSE);
    t.UpdateRowCells(row.nCells, 1, TRUE);
    // The cells are copied out first, because the nested part of the loop clears and reuses the
    // selection.
    std::vector<CTableItemCell*> cells;
    for (CTableItem* s : t.m_selection)
        cells.push_back(s->GetCell());
    // With a single cell there is nothing to split, so the item itself is filled.
    if (row.nCells == 1)
        cells.assign(1, item->GetCell());
    for (size_t i = 0; i < cells.size() && i < size_t(row.nCells); ++i) {
        const WIE_TableCellData_Import& rec = row.pCells[i];
        CTableItemCell* cell = cells[i];
        // Still twips: the row's widths are converted together afterwards.
        cell->SetWidth(rec.nWidth);
        const WIE_TableBorder* sides[4] = {&rec.LeftBorder, &rec.RightBorder, &rec.TopBorder, &rec.BottomBorder};
        for (int s = 0; s < 4; ++s)
            cell->SetBorder(kSideFlag[s], LineFromRecord(*sides[s]), TRUE);
        cell->MatchLineTypes();
        cell->SetBackground(CWTableCellBackgroundShadeStyle::FromSolidColour(COLORREF(rec.nBackgroundColor)));
        // Nested rows at MaxDepth or deeper are dropped, which bounds the recursion.
        if (rec.nRows > 0 && rec.pRows && depth < MaxDepth) {
            t.m_selection.clear();
            t.SelectCell(cell, FALSE);
            t.UpdateRowCells(1, rec.nRows, TRUE);
            std::vector<CTableItemCell*> parts;
            for (CTableItem* s : t.m_selection)
                parts.push_back(s->GetCell());
            if (rec.nRows == 1)
                parts.assign(1, cell);
            for (size_t j = 0; j < parts.size() && j < size_t(rec.nRows); ++j)
                FillRow(parts[j], rec.pRows[j], depth + 1);
        }
    }
}

STDMETHODIMP CQVTable::AddRow(WIE_TableRowData_Import* pRow)
{
    if (!pRow || pRow->nCells < 0 || (pRow->nCells > 0 && !pRow->pCells))
        return E_INVALIDARG;
    CTable& t = *m_pTable;
    // Splitting cells into nested rows can add table rows, so the width passes below run from this
    // index to the current row count.
    const int first = t.GetRowCount();
    auto* row = new TableRow(m_pTable, pRow->nHeight >= 0 ? INT(impex::TwipsToTenthMm(pRow->nHeight)) : -1);
    row->m_nRule = std::clamp<INT>(INT(pRow->eSizeType), TableRow::Auto, TableRow::AtLeast);
    t.m_rows.push_back(row);
    auto* cell = new CTableItemCell(row, 100);
    cell->SetContentOption(CWTableCellContentOption());
    row->AddItem(cell);
    FillRow(cell, *pRow, 0);
    t.m_selection.clear();

    // Every width is read in twips before any is converted: a cell spanning rows is met again
    // through its references.
    std::vector<std::vector<LONGLONG>> twips;
    for (int r = first; r < t.GetRowCount(); ++r) {
        twips.emplace_back();
        for (CTableItem* item : t.GetRow(r)->m_items)
            twips.back().push_back(item->GetWidth());
    }
    // Rounded running sums: rounding does not add up along a row.
    for (int r = first; r < t.GetRowCount(); ++r) {
        const std::vector<LONGLONG>& widths = twips[size_t(r - first)];
        LONGLONG sum = 0;
        const std::vector<CTableItem*> items = t.GetRow(r)->m_items;
        for (size_t i = 0; i < items.size() && i < widths.size(); ++i) {
            // Each width is the difference of two rounded edges. Three cells of 100 twips have
            // edges at 18, 35 and 53, so they get 18, 17 and 18, where rounding each alone would
            // total 54.
            const LONG left = impex::TwipsToTenthMm(LONG(std::min<LONGLONG>(sum, 0x7FFFFFFF)));
            sum += widths[i];
            const LONG right = impex::TwipsToTenthMm(LONG(std::min<LONGLONG>(sum, 0x7FFFFFFF)));
            // A reference to a spanning cell still moves the sum along, but only the real cell
            // gets its width set.
            if (items[i]->m_nKind == CTableItem::RealCell)
                items[i]->SetWidth(INT(right - left));
        }
    }
    return S_OK;
}

STDMETHODIMP CQVTable::GetHorizontalAlignment(WIE_HoriOrient* pHO)
{
    if (pHO)
        *pHO = m_nParaAlign == 2 ? WIE_HORI_CENTER : m_nParaAlign == 3 ? WIE_HORI_RIGHT : WIE_HORI_LEFT;
    return S_OK;
}

STDMETHODIMP CQVTable::GetIndentFromLeft(INT* pnValue)
{
    if (pnValue)
        *pnValue = m_nIndentFromLeft;
    return S_OK;
}

// Exports every row and cell into CoTaskMemAlloc memory. On success the caller frees each row's
// pCells and then pRows; on failure it gets 0 rows and a null pointer.
STDMETHODIMP CQVTable::GetTableData(WIE_TableData_Export* pTableData)
{
    if (!pTableData)
        return S_FALSE;
    CTable& t = *m_pTable;
    const int rows = t.GetRowCount();
    pTableData->nRows = 0;
    pTableData->pRows = nullptr;
    if (rows == 0)
        return S_OK;
    auto* out = static_cast<WIE_TableRowData_Export*>(CoTaskMemAlloc(size_t(rows) * sizeof(WIE_TableRowData_Export)));
    if (!out)
        return E_OUTOFMEMORY;
    for (int r = 0; r < rows; ++r) {
        const TableRow& row = *t.GetRow(r);
        WIE_TableRowData_Export& rec = out[r];
        rec = WIE_TableRowData_Export{};
        // A row without a fixed height reports its minimum height instead.
        rec.nHeight = INT(impex::TenthMmToTwips(row.m_nHeight < 1 ? row.m_nMinHeight : row.m_nHeight));
        rec.eSizeType = WIE_FrmSize(row.m_nRule);
        const int n = int(row.m_items.size());
        rec.pCells =
            n ? static_cast<WIE_TableCellData_Export*>(CoTaskMemAlloc(size_t(n) * sizeof(WIE_TableCellData_Export)))
              : nullptr;
        if (n && !rec.pCells) {
            // Frees the cell arrays of the rows already finished; the current row has none.
            for (int k = 0; k < r; ++k)
                CoTaskMemFree(out[k].pCells);
            CoTaskMemFree(out);
            return E_OUTOFMEMORY;
        }
        rec.nCells = n;
        for (int c = 0; c < n; ++c) {
            CTableItem* item = row.m_items[size_t(c)];
            CTableItemCell* cell = item->GetCell();
            WIE_TableCellData_Export& d = rec.pCells[c];
            d = WIE_TableCellData_Export{};
            if (item->m_nKind != CTableItem::RealCell) {
                const POINT at = t.FindItem(cell);
                // Packs the position of the real cell, counted from 1, with the row in the high
                // word: row index 1 and column index 2 give 0x20003. Counting from 1 keeps 0 free
                // for cells that refer to nothing.
                d.nRefCell = at.y < 0 ? 0 : INT((DWORD(at.y + 1) << 16) | DWORD(at.x + 1));
            }
            d.nWidth = INT(impex::TenthMmToTwips(cell->GetWidth()));
            d.nBackgroundColor = BackgroundColour(*cell->GetBackgroundPtr());
            WIE_TableBorder* sides[4] = {&d.LeftBorder, &d.RightBorder, &d.TopBorder, &d.BottomBorder};
            for (int s = 0; s < 4; ++s) {
                const TableBorderLine& line = cell->m_lines[s];
                // A line is exported only if the cell defines that side and the line is visible;
                // otherwise colour -1 marks it absent, as LineFromRecord expects.
                if ((cell->GetDefinedSides() & kSideFlag[s]) && line.visible)
                    *sides[s] = RecordFromLine(line);
                else
                    *sides[s] = WIE_TableBorder{-1, 0, 0, 0};
            }
        }
    }
    pTableData->nRows = rows;
    pTableData->pRows = out;
    return S_OK;
}

STDMETHODIMP CQVTable::Deselect()
{
    m_pTable->m_selection.clear();
    return S_OK;
}

STDMETHODIMP CQVTable::SetHorizontalAlignment(WIE_HoriOrient HO)
{
    // Stored as 1 left, 2 centre, 3 right, the same byte that SetParaAlign writes unchecked;
    // GetHorizontalAlignment reads any other value as left.
    m_nParaAlign = HO == WIE_HORI_RIGHT ? 3 : HO == WIE_HORI_CENTER ? 2 : 1;
    return S_OK;
}

STDMETHODIMP CQVTable::SetIndentFromLeft(INT nValue)
{
    m_nIndentFromLeft = nValue;
    return S_OK;
}

// Hands out the table without adding a reference, so a caller that keeps it beyond this object or
// a SetCTable call must add its own.
STDMETHODIMP CQVTable::GetCTable(void** ppValue)
{
    if (!ppValue)
        return E_POINTER;
    *ppValue = m_pTable;
    return S_OK;
}

STDMETHODIMP CQVTable::SetCTable(void* pValue)
{
    if (!pValue || pValue == m_pTable)
        return S_OK;
    auto* table = static_cast<CTable*>(pValue);
    // The new table is referenced before the old one is released, since the old one could hold the
    // last reference to it.
    table->AddRef();
    m_pTable->Release();
    m_pTable = table;
    return S_OK;
}

STDMETHODIMP CQVTable::GetParaAlign(unsigned char* pValue)
{
    if (pValue)
        *pValue = m_nParaAlign;
    return S_OK;
}

STDMETHODIMP CQVTable::SetParaAlign(unsigned char nValue)
{
    m_nParaAlign = nValue;
    return S_OK;
}
