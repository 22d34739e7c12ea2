#include "apps/qvwrite/fields/HyperlinkCell.h"

#include "apps/qvwrite/dialogs/HyperlinkDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"

namespace hyperlinkcell {

namespace {
// The list separator of link formulas: ',' until the user's locale names one.
char16_t Separator()
{
    static char16_t separator = u',';
    separator = UserListSeparator(separator);
    return separator;
}
} // namespace

bool SetLink(CQVCell& item, std::u16string_view address, std::u16string_view text)
{
    CCCell* cell = item.GetCCCell();
    if (!cell)
        return false;
    const std::u16string formula = HyperlinkFormula(address, text, Separator());
    item.SetFormulaText(formula.c_str());
    // The engine takes the formula at once, whether or not a control echoes it back.
    CQVDoc::CCalcEngine current(item.GetQVDocument());
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    cells::CTX* ctx = manager ? manager->ctx() : nullptr;
    if (!ctx || !cell->SetText(*ctx, formula.c_str(), 0) || !cell->IsHyperLink())
        return false;
    // The shown text is wanted before the next idle time (an import lays out at once).
    manager->DoNonIdleCalc();
    return true;
}

GCell* Insert(CTextBody& body, int pos, std::u16string_view address, std::u16string_view text)
{
    CWDocument* doc = body.document;
    CQVCell* item = doc ? doc->CreateFieldItem(nullptr, 0) : nullptr;
    if (!item)
        return nullptr;
    if (!SetLink(*item, address, text)) {
        item->Delete();
        return nullptr;
    }
    auto* cell = new GCell(pos, item, &body);
    body.InsertField(cell, FALSE);
    return cell;
}

} // namespace hyperlinkcell
