// Mail merge of a body's field cells: the values of one data record in place of the formulas
// while a merged document prints, then the formulas back; and recalculating the cells.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Locale.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"

#include <algorithm>
#include <memory>

namespace {

// Cell texts are read through a buffer of this many units.
constexpr int kCellTextCapacity = 999;

CCCell* EngineCellOf(GField* field)
{
    auto* cell = dynamic_cast<GCell*>(field);
    auto* item = cell ? dynamic_cast<CQVCell*>(cell->GetItem()) : nullptr;
    return item ? item->GetCCCell() : nullptr;
}

cells::CTX* EngineContext()
{
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    return manager ? manager->ctx() : nullptr;
}

std::u16string ValueText(CCCell* cell, cells::CTX* ctx)
{
    if (!cell || !ctx)
        return {};
    char16_t buffer[kCellTextCapacity] = {};
    const int n = cell->GetValueText(*ctx, buffer, kCellTextCapacity);
    return std::u16string(buffer, size_t(std::clamp(n, 0, kCellTextCapacity - 1)));
}

std::u16string FormulaText(CCCell* cell, cells::CTX* ctx)
{
    if (!cell || !ctx)
        return {};
    char16_t buffer[kCellTextCapacity] = {};
    const int n = cell->GetFormulaText(*ctx, buffer, kCellTextCapacity);
    return std::u16string(buffer, size_t(std::clamp(n, 0, kCellTextCapacity - 1)));
}

// The body's field cells (not their tails) in text order.
void CollectCells(CTextBody& body, std::vector<GField*>& cells, std::vector<UINT>& positions)
{
    cells.clear();
    positions.clear();
    for (int i = 0; i < body.fields.GetCount(); ++i)
        if (GField* f = body.fields[i]; f && f->m_nKind == GField::Cell) {
            cells.push_back(f);
            positions.push_back(UINT(f->m_nPos));
        }
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Redrawing of the document's views off for the scope.
class NoRedraw {
public:
    explicit NoRedraw(CWDocument* doc) : m_doc(doc)
    {
        if (m_doc)
            m_doc->SetViewsRedraw(FALSE);
    }
    ~NoRedraw()
    {
        if (m_doc)
            m_doc->SetViewsRedraw(TRUE);
    }
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

private:
    CWDocument* m_doc;
};

} // namespace

void CTextBody::SetFieldControlInvalidate(CQVOleRectItem* item, BOOL enable)
{
    IDispatch* control = item ? item->m_dispDriver.m_lpDispatch : nullptr;
    if (!control)
        return;
    LPOLESTR name = const_cast<LPOLESTR>(enable ? u"EnableInvalidateControl" : u"DisableInvalidateControl");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)))
        return;
    DISPPARAMS none{};
    control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

void CTextBody::FillMergeRecord(int page, int pagesPerRecord)
{
    if (!document)
        return;
    // A fill not yet restored is restored first: its record of removed cells must not be lost.
    if (mergeUndo)
        RestoreMergeFields();
    NoRedraw quiet(document);
    // The fill is recorded whatever the undo setting, so that the restore brings every removed
    // cell back.
    const INT recording = document->recordUndo;
    document->recordUndo = 1;
    CWOpBigUndo* group = document->undoStack ? CWOpBigUndo::Open(document, 14849u, false) : nullptr;
    mergeUndo = group;
    CQVDoc::CCalcEngine current(document);
    cells::CTX* ctx = EngineContext();

    CollectCells(*this, mergeCells, mergeCellPositions);
    for (GField* f : mergeCells)
        SetFieldControlInvalidate(static_cast<GCell*>(f)->GetItem(), FALSE);
    const int per = std::max(pagesPerRecord, 1);
    document->ActiveDataSourceDoRecord(DWORD(std::max(page, 0) / per));
    mergeValues.clear();
    for (GField* f : mergeCells)
        mergeValues.push_back(ValueText(EngineCellOf(f), ctx));

    mergeFormulas.assign(mergeCells.size(), std::u16string());
    const bool closeBlanks = CWOptions::Get().m_bCloseBlanks != 0;
    for (size_t l = 0; l < mergeCells.size(); ++l) {
        GField* f = mergeCells[l];
        // The cell's own place: earlier removals have moved it.
        const int pos = f->m_nPos;
        CCCell* cell = EngineCellOf(f);
        if (!mergeValues[l].empty()) {
            if (!cell || !ctx)
                continue;
            mergeFormulas[l] = FormulaText(cell, ctx);
            // The record's value as a value: a text looking like a formula stays text.
            CCCellValue value;
            value.Set(*ctx, mergeValues[l]);
            cell->SetValue(*ctx, value);
            ReformatRange(pos, pos + 1, TRUE, FALSE, TRUE);
            continue;
        }
        // Without a group nothing could bring a removed cell back: it stays.
        if (!group)
            continue;
        DeleteRange(pos, pos + 1, FALSE);
        if (!closeBlanks)
            continue;
        const int limit = GetTextLength() - 3;
        int after = pos;
        while (after < limit && IsBlank(text[after]))
            ++after;
        if (after > pos)
            DeleteRange(pos, after, FALSE);
        if (pos > GetTextLength() - 3 || text[pos] != 13)
            continue;
        int q = pos - 1;
        while (q >= 0 && IsBlank(text[q]))
            --q;
        if (q >= 0 && text[q] != 13 && text[q] != 12 && text[q] != 8)
            continue;
        if (pos == GetTextLength() - 3) {
            // The last paragraph joins the one before it.
            if (pos > std::max(q, 0))
                DeleteRange(std::max(q, 0), pos, FALSE);
        } else {
            DeleteRange(q + 1, pos + 1, FALSE);
        }
    }
    if (group)
        group->Close();
    document->recordUndo = recording;
}

void CTextBody::RestoreMergeFields()
{
    if (!document)
        return;
    NoRedraw quiet(document);
    if (mergeUndo) {
        // The replay is no edit of the user's: nothing of it goes on the document's stack.
        const INT recording = document->recordUndo;
        document->recordUndo = 0;
        mergeUndo->Undo();
        document->recordUndo = recording;
        delete mergeUndo;
        mergeUndo = nullptr;
    }
    CollectCells(*this, mergeCells, mergeCellPositions);
    {
        CQVDoc::CCalcEngine current(document);
        cells::CTX* ctx = EngineContext();
        for (size_t l = 0; l < mergeCells.size() && l < mergeFormulas.size(); ++l)
            if (CCCell* cell = EngineCellOf(mergeCells[l]); cell && ctx && !mergeFormulas[l].empty()) {
                cell->SetText(*ctx, mergeFormulas[l].c_str(), 0);
                const int pos = mergeCells[l]->m_nPos;
                ReformatRange(pos, pos + 1, TRUE, FALSE, TRUE);
            }
        if (CCCellManager* manager = QVGetModuleState()->m_pCellManager)
            manager->DoNonIdleCalc();
    }
    for (GField* f : mergeCells)
        SetFieldControlInvalidate(static_cast<GCell*>(f)->GetItem(), TRUE);
    mergeValues.clear();
    mergeFormulas.clear();
    mergeCellPositions.clear();
    mergeCells.clear();
}

void CTextBody::RecalculateFieldCells()
{
    if (!document)
        return;
    NoRedraw quiet(document);
    CWDocument::ViewRefreshHold held(document);
    CQVDoc::CCalcEngine current(document);
    cells::CTX* ctx = EngineContext();
    if (!ctx)
        return;
    // Each formula is taken from its cell again and evaluated with the values the cells hold
    // now; the cells then show (and pass on) the results.
    for (int i = 0; i < fields.GetCount(); ++i)
        if (CCCell* cell = fields[i] && fields[i]->m_nKind == GField::Cell ? EngineCellOf(fields[i]) : nullptr)
            if (std::unique_ptr<CCFormula> formula(cell->LoadFormula(*ctx)); formula)
                cell->SetFormula(*ctx, formula.release());
    if (CCCellManager* manager = QVGetModuleState()->m_pCellManager)
        manager->DoNonIdleCalc();
}
