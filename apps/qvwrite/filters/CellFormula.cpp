#include "apps/qvwrite/filters/CellFormula.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace cellformula {

bool ReachesOutside(const CCFormula* formula)
{
    if (!formula)
        return false;
    if (formula->GetType() == FK_REMOTE)
        return true;
    std::vector<const CCRef*> refs;
    formula->CollectRefs(refs);
    for (const CCRef* r : refs)
        if (r && r->GetType() == RK_REMOTE)
            return true;
    // The parser caps the nesting, so the walk is bounded.
    if (auto* op = dynamic_cast<const CCOpFormula*>(formula))
        for (int i = 0; i < op->GetArgs().GetCount(); ++i)
            if (ReachesOutside(op->GetArgs().GetAt(i)))
                return true;
    return false;
}

bool Set(CQVCell& item, std::u16string_view formula)
{
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    cells::CTX* ctx = manager ? manager->ctx() : nullptr;
    CCCell* cell = item.GetCCCell();
    if (!ctx || !cell || formula.empty())
        return false;
    const std::u16string text(formula);
    CQVDoc::CCalcEngine current(item.GetQVDocument());
    // The older "@" form is parsed as the engine reads it (its DOS syntax), else it never parses.
    const size_t first = text.find_first_not_of(u' ');
    const char16_t* start = text.c_str() + (first == std::u16string::npos ? text.size() : first);
    const std::unique_ptr<CCFormula> parsed(*start == u'@' ? QVDOSParse(*ctx, start) : ParseFormula(*ctx, text.c_str()));
    if (!parsed || ReachesOutside(parsed.get()))
        return false;
    const BOOL notify = manager->GetNotifyEnable();
    manager->SetNotifyEnable(FALSE);
    item.SetFormulaText(text.c_str());
    const bool accepted = cell->SetText(*ctx, text.c_str(), 0) && cell->IsValidFormula();
    manager->SetNotifyEnable(notify);
    // The value is wanted before the next idle time (an import lays out at once).
    if (accepted)
        manager->DoNonIdleCalc();
    return accepted;
}

} // namespace cellformula
