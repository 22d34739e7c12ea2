// CSDoc: data validation of entered values: the rule of a position, the entry tested after it
// is made, and the alert's answer (retry, cancel, accept).
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Parse.h"

#include <memory>

namespace {

DWORD Key(int col, int row)
{
    return DWORD(col) << 16 | DWORD(row & 0xFFFF);
}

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
    AlertSlot() = std::move(alert);
    ReopenSlot() = std::move(reopen);
}

CSValidationRule* CSDoc::SetValidationRule(int col, int row, const CSValidationRule& rule)
{
    if (!IsInBounds(col, row))
        return nullptr;
    GetOrCreateCell(WORD(row), BYTE(col));
    CSValidationRule& stored = m_validation[Key(col, row)];
    stored = rule;
    return &stored;
}

void CSDoc::RemoveValidationRule(int col, int row)
{
    m_validation.erase(Key(col, row));
}

const CSValidationRule* CSDoc::GetValidationRule(int col, int row) const
{
    const auto it = m_validation.find(Key(col, row));
    return it == m_validation.end() ? nullptr : &it->second;
}

bool CSDoc::HasValidationAt(int col, int row) const
{
    return IsInBounds(col, row) && FindCell(WORD(row), BYTE(col)) && m_validation.count(Key(col, row)) != 0;
}

BOOL CSDoc::SetValidatedCellText(int col, int row, std::u16string_view text)
{
    auto it = m_validation.find(Key(col, row));
    if (!IsInBounds(col, row) || it == m_validation.end())
        return TRUE;
    const CSValidationRule rule = it->second;
    const CSRange cell{col, row, col, row};
    // The old contents, to put back when the entry is refused.
    CMemFile saved(1024);
    {
        CArchive ar(&saved, CArchive::store);
        SaveRangeSnapshot(ar, cell, CSACT_CELLTEXT);
        ar.Close();
    }
    CSTable::SetCellText(col, row, text);
    if (CSCell* c = FindCell(WORD(row), BYTE(col)))
        c->Recalc(*ctx());
    bool valid = true;
    if (!rule.test.empty()) {
        std::unique_ptr<CCFormula> test(ParseFormula(*ctx(), rule.test.c_str()));
        valid = false;
        if (test) {
            // The test runs in a cell beside the sheet, so the sheet's dependencies stay as
            // they are.
            CSDoc scratch(GetWorkbookDocument(), u"");
            const std::u16string sheetText = GetSheetName() + u"!";
            std::unique_ptr<CCFormula> onSheet(
                ParseFormula(*scratch.ctx(), (u"=" + sheetText + rule.test.substr(rule.test[0] == u'=' ? 1 : 0)).c_str()));
            if (onSheet) {
                CSCell* probe = scratch.GetOrCreateCell(0, 0);
                probe->SetFormula(*scratch.ctx(), onSheet.release());
                probe->Recalc(*scratch.ctx());
                valid = probe->GetValue().IsNumber() && probe->GetValue().GetDouble() != 0;
            }
        }
    }
    if (valid || !rule.showError)
        return TRUE;
    const int answer = AlertSlot() ? AlertSlot()(rule) : 0;
    if (answer == 2)
        return TRUE;
    saved.SeekToBegin();
    {
        CArchive ar(&saved, CArchive::load);
        RestoreRangeSnapshot(ar, cell);
    }
    if (answer == 1) {
        if (ReopenSlot())
            ReopenSlot()(col, row, text);
        return FALSE;
    }
    return TRUE;
}
