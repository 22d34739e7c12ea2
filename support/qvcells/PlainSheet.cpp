/*
 * Keeps a sparse sheet's cells in a hash map and lets a workbook own such sheets. A typed entry
 * runs from the cell name through ParseCellName to GetOrCreateCell and the cell's SetText, while
 * the reads by name go through GetCellAt and create nothing. Cells and sheets are taken out of the
 * calculation first and destroyed afterwards, and changes to the deleting code must keep that
 * order.
 */
#include "support/qvcells/PlainSheet.h"

#include "support/qvcells/Parse.h"
#include "support/qvcells/internal/Recalc.h"

#include <algorithm>

CCPlainSheet::CCPlainSheet(std::u16string_view name) : CCSheet(name) {}

CCPlainSheet::~CCPlainSheet()
{
    // Cells leave the calculation before the graph goes.
    cells::Recalculator::UnregisterAll(*this);
    m_cells.clear();
}

CCItem* CCPlainSheet::GetItem(const CCRef* ref)
{
    if (!ref || ref->GetType() != RK_CELL)
        return nullptr;
    auto rc = static_cast<const CCRCRef*>(ref);
    return GetCellAt(rc->GetCol(), rc->GetRow());
}

CCCell* CCPlainSheet::GetCellAt(BYTE col, WORD row)
{
    // The key holds the column above 16 bits of row, so B3 (column 1, row 2) is 0x10002. EnumCells
    // unpacks keys by the same layout.
    auto it = m_cells.find((DWORD(col) << 16) | row);
    return it != m_cells.end() ? it->second.get() : nullptr;
}

void CCPlainSheet::EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int, int)>& fn)
{
    c2 = std::min(c2, m_lastCol);
    r2 = std::min(r2, m_lastRow);
    if (c1 > c2 || r1 > r2)
        return;
    // Probing costs by area, walking the map by cell count. With 10 cells an area of 20 is probed
    // column by column, while 21 walks the map in no fixed order, so fn must not count on an
    // order. Nor may it add or delete cells, which can invalidate the walk.
    long long area = (long long)(c2 - c1 + 1) * (r2 - r1 + 1);
    if (area <= (long long)m_cells.size() * 2) {
        for (int c = c1; c <= c2; ++c)
            for (int r = r1; r <= r2; ++r)
                if (CCCell* cell = GetCellAt(BYTE(c), WORD(r)))
                    if (!fn(cell, c, r))
                        return;
        return;
    }
    for (auto& [key, cell] : m_cells) {
        int c = int(key >> 16), r = int(key & 0xFFFF);
        if (c >= c1 && c <= c2 && r >= r1 && r <= r2)
            if (!fn(cell.get(), c, r))
                return;
    }
}

void CCPlainSheet::GetUsedExtent(int& lastCol, int& lastRow)
{
    // The extent only grows: DeleteCell leaves it as it is, so it bounds the cells without always
    // fitting them. An empty sheet reports 0, 0, the same as one with only A1.
    lastCol = m_lastCol;
    lastRow = m_lastRow;
}

CCPlainCell* CCPlainSheet::GetOrCreateCell(BYTE col, WORD row)
{
    auto& slot = m_cells[(DWORD(col) << 16) | row];
    if (!slot) {
        slot = std::make_unique<CCPlainCell>(col, row);
        m_lastCol = std::max(m_lastCol, int(col));
        m_lastRow = std::max(m_lastRow, int(row));
    }
    return slot.get();
}

void CCPlainSheet::DeleteCell(BYTE col, WORD row)
{
    auto it = m_cells.find((DWORD(col) << 16) | row);
    if (it == m_cells.end())
        return;
    it->second->Delete(*ctx());
    m_cells.erase(it);
}

namespace {

bool ParseCellName(std::u16string_view name, BYTE& col, WORD& row)
{
    std::u16string s(name);
    LPCWSTR p = s.c_str();
    int c, r;
    BOOL a;
    // The last test refuses text left after the row, such as "B3x".
    if (!_EatC(p, c, a) || !_EatR(p, r, a) || *p)
        return false;
    col = BYTE(c);
    row = WORD(r);
    return true;
}

} // namespace

BOOL CCPlainSheet::Enter(std::u16string_view cell, std::u16string_view text)
{
    BYTE c;
    WORD r;
    if (!ParseCellName(cell, c, r))
        return FALSE;
    std::u16string t(text);
    return GetOrCreateCell(c, r)->SetText(*ctx(), t.c_str());
}

std::u16string CCPlainSheet::Shown(std::u16string_view cell)
{
    BYTE c;
    WORD r;
    if (!ParseCellName(cell, c, r))
        return {};
    CCCell* x = GetCellAt(c, r);
    return x ? x->GetValueString(*ctx()) : std::u16string();
}

const CCCellValue* CCPlainSheet::ValueAt(std::u16string_view cell)
{
    BYTE c;
    WORD r;
    if (!ParseCellName(cell, c, r))
        return nullptr;
    CCCell* x = GetCellAt(c, r);
    // The pointer is borrowed and must not be kept past the deletion of the cell.
    return x ? &x->GetValue() : nullptr;
}

CCPlainWorkbook::CCPlainWorkbook() = default;

CCPlainWorkbook::~CCPlainWorkbook()
{
    // Sheets first leave each other's graphs, then go.
    for (auto& s : m_owned)
        RemoveSheet(s.get());
    m_owned.clear();
}

CCPlainSheet* CCPlainWorkbook::AddPlainSheet(std::u16string_view name)
{
    m_owned.push_back(std::make_unique<CCPlainSheet>(name));
    AddSheet(m_owned.back().get());
    return m_owned.back().get();
}

BOOL CCPlainWorkbook::RenameSheet(std::u16string_view oldName, std::u16string_view newName)
{
    CCSheet* s = FindSheet(oldName);
    // A new name that finds the sheet itself is accepted; one that finds another sheet is refused
    // before anything changes.
    if (!s || !CCSheet::IsValidSheetName(newName) || (FindSheet(newName) && FindSheet(newName) != s))
        return FALSE;
    s->OnRename(newName);
    return TRUE;
}

void CCPlainWorkbook::DeletePlainSheet(std::u16string_view name)
{
    CCSheet* s = FindSheet(name);
    if (!s)
        return;
    // Formulas of other sheets that read it are recalculated and show #REF!.
    std::vector<CCSheet*> others;
    for (int i = 0; i < GetSheetCount(); ++i)
        if (GetSheet(i) != s)
            others.push_back(GetSheet(i));
    RemoveSheet(s);
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it)
        if (it->get() == s) {
            m_owned.erase(it);
            break;
        }
    for (CCSheet* o : others) {
        cells::Recalculator::QueueDocItems(*o, DRT_NAME);
        // The keys are copied so that the loop does not depend on the set staying unchanged while
        // InitFormulaRecalc runs.
        std::vector<uint32_t> f(o->Graph().Formulas().begin(), o->Graph().Formulas().end());
        for (uint32_t k : f)
            if (CCCell* c = cells::Recalculator::FindCell(*o, k))
                if (c->GetFormula() && c->GetFormula()->HasSheetLinks())
                    o->InitFormulaRecalc(c);
    }
}
