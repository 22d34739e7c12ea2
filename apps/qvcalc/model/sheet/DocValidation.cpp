// CSDoc: data validation of entered values: the rule of a position, the entry tested after it
// is made, and the alert's answer (retry, cancel, accept).
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

#include <map>
#include <memory>

namespace {

// The generic alert of a rule that shows none of its own.
constexpr UINT CSMSG_INVALID_ENTRY = 10467;

// The column takes the high 16 bits and the row the low 16: column 3, row 10 gives 3 * 65536 + 10
// = 196618. RemoveValidationRules unpacks the same layout.
DWORD Key(int col, int row)
{
    return DWORD(col) << 16 | DWORD(row & 0xFFFF);
}

// One hook for the whole process, shared by all documents and created on first use.
CSDoc::ValidationAlert& AlertSlot()
{
    static CSDoc::ValidationAlert alert;
    return alert;
}

CSDoc::ReopenEditing& ReopenSlot()
{
    static CSDoc::ReopenEditing reopen;
    return reopen;
}

} // namespace

void CSDoc::SetValidationHooks(ValidationAlert alert, ReopenEditing reopen)
{
    // Either hook may be empty: without an alert a refused entry counts as cancelled, and without
    // the other no editing is reopened.
    AlertSlot() = std::move(alert);
    ReopenSlot() = std::move(reopen);
}

CSValidationRule* CSDoc::SetValidationRule(int col, int row, const CSValidationRule& rule)
{
    return SetValidationRule(col, row, std::make_unique<CSValidationRule>(rule));
}

CSValidationRule* CSDoc::SetValidationRule(int col, int row, std::unique_ptr<CSValidationRule> rule)
{
    if (!IsInBounds(col, row) || !rule)
        return nullptr;
    // A rule needs a cell at its position: HasValidationAt answers false without one, so an empty
    // cell is made if necessary.
    GetOrCreateCell(WORD(row), BYTE(col));
    auto& stored = m_validation[Key(col, row)];
    // A former rule at this position is destroyed here, and pointers to it end with it.
    stored = std::move(rule);
    return stored.get();
}

bool CSDoc::SetValidationForRegion(const CCRef& ref, const CSValidationRule& rule)
{
    if (ref.GetType() != RK_CELL && ref.GetType() != RK_REGION)
        return false;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ref.GetRect(c1, r1, c2, r2))
        return false;
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    // The rectangle is cut to the sheet. If nothing remains, the loops do not run and the result
    // is false.
    c1 = std::max(c1, 0), r1 = std::max(r1, 0);
    c2 = std::min(c2, GetLastColumn()), r2 = std::min(r2, GetLastRow());
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col)
            SetValidationRule(col, row, rule);
    return c1 <= c2 && r1 <= r2;
}

void CSDoc::OnRemoveCell(BYTE col, WORD row, CSCell* cell)
{
    CSTable::OnRemoveCell(col, row, cell);
    // A rule lives no longer than its cell; SetValidatedCellText therefore holds the rule apart
    // during an entry.
    if (!m_validation.empty())
        m_validation.erase(Key(col, row));
}

void CSDoc::OnMoveCell(BYTE fromCol, WORD fromRow, BYTE toCol, WORD toRow)
{
    CSTable::OnMoveCell(fromCol, fromRow, toCol, toRow);
    if (m_validation.empty())
        return;
    // The place moved to lost its own cell, and with it its rule, before the move.
    auto node = m_validation.extract(Key(fromCol, fromRow));
    // The target must be free, since insert would drop the moved node on a key already present.
    // Moving the node keeps the rule object itself, so pointers to it stay valid.
    m_validation.erase(Key(toCol, toRow));
    if (!node.empty()) {
        node.key() = Key(toCol, toRow);
        m_validation.insert(std::move(node));
    }
}

void CSDoc::RemoveValidationRules(const CSRange& range)
{
    std::erase_if(m_validation, [&](const auto& entry) {
        const int col = int(entry.first >> 16), row = int(entry.first & 0xFFFF);
        return col >= range.left && col <= range.right && row >= range.top && row <= range.bottom;
    });
}

void CSDoc::RemoveValidationRule(int col, int row)
{
    m_validation.erase(Key(col, row));
}

const CSValidationRule* CSDoc::GetValidationRule(int col, int row) const
{
    const auto it = m_validation.find(Key(col, row));
    return it == m_validation.end() ? nullptr : it->second.get();
}

CSValidationRule* CSDoc::GetValidationRule(int col, int row)
{
    const auto it = m_validation.find(Key(col, row));
    return it == m_validation.end() ? nullptr : it->second.get();
}

bool CSDoc::HasValidationAt(int col, int row) const
{
    return !m_validation.empty() && IsInBounds(col, row) && FindCell(WORD(row), BYTE(col)) &&
           m_validation.count(Key(col, row)) != 0;
}

BOOL CSDoc::SetValidatedCellText(int col, int row, std::u16string_view text)
{
    const auto found = m_validation.find(Key(col, row));
    // Without a rule the entry is made like any other and counts as accepted.
    if (!IsInBounds(col, row) || found == m_validation.end() || !found->second) {
        CSTable::SetCellText(col, row, text);
        return TRUE;
    }
    const CSRange cell{col, row, col, row};
    // The old contents, to put back when the entry is refused.
    CMemFile saved(1024);
    {
        // The archive ends with this block, so its buffer is written to the memory file before
        // anything reads it.
        CArchive ar(&saved, CArchive::store);
        SaveRangeSnapshot(ar, cell, CSACT_CELLTEXT);
        ar.Close();
    }
    // An empty entry removes the cell, and a removed cell's rule with it: the rule is held apart
    // while the entry is made and tested, and goes back to its place whatever the answer.
    struct Held {
        std::map<DWORD, std::unique_ptr<CSValidationRule>>& rules;
        DWORD key;
        std::unique_ptr<CSValidationRule> rule;
        // The rule moves back only once; a later call finds the pointer empty and does nothing.
        void Back()
        {
            if (rule)
                rules[key] = std::move(rule);
        }
        // The destructor covers the early returns and exceptions as well.
        ~Held() { Back(); }
    } held{m_validation, Key(col, row), nullptr};
    const auto it = m_validation.find(held.key);
    held.rule = std::move(it->second);
    m_validation.erase(it);
    // The plain pointer stays good after Back, because only the ownership moves and not the
    // object.
    CSValidationRule* rule = held.rule.get();
    CSTable::SetCellText(col, row, text);
    CCCellValue value;
    // The cell is calculated at once so that the test sees its result. After an empty entry there
    // is no cell, and the rule is given an empty value.
    if (CSCell* c = FindCell(WORD(row), BYTE(col))) {
        c->Recalc(*ctx());
        value = c->GetValue();
    }
    if (rule->IsValidEntry(*ctx(), BYTE(col), WORD(row), value))
        return TRUE;
    // Such a rule only informs: the entry stays after the message.
    if (!rule->showError) {
        AfxMessageBox(CSMSG_INVALID_ENTRY, MB_OK | MB_ICONERROR);
        return TRUE;
    }
    const int answer = AlertSlot() ? AlertSlot()(*rule) : IDCANCEL;
    // These answers keep the entry; all others bring the old contents back below.
    if (answer == IDOK || answer == IDIGNORE)
        return TRUE;
    saved.SeekToBegin();
    {
        CArchive ar(&saved, CArchive::load);
        RestoreRangeSnapshot(ar, cell, CSACT_CELLTEXT, FALSE);
    }
    // The rule returns before editing is reopened, so that the next entry finds it in place.
    held.Back();
    // FALSE tells the caller that editing goes on; a cancelled entry returns TRUE with the old
    // contents restored.
    if (answer == IDRETRY || answer == IDNO) {
        if (ReopenSlot())
            ReopenSlot()(col, row, text);
        return FALSE;
    }
    return TRUE;
}
