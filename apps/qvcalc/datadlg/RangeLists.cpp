#include "apps/qvcalc/datadlg/RangeLists.h"

#include "apps/qvcalc/model/ranges/Region.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

namespace {

void Append(std::unique_ptr<CSRangeNode>& head, std::unique_ptr<CSRangeNode> more)
{
    if (!more)
        return;
    if (!head) {
        head = std::move(more);
        return;
    }
    CSRangeNode* last = head.get();
    while (last->next)
        last = last->next.get();
    last->next = std::move(more);
}

} // namespace

std::unique_ptr<CSRangeNode> CSRangeList::FromRef(CSDoc& sheet, const CCRef* ref)
{
    if (!ref)
        return nullptr;
    switch (ref->GetType()) {
    case RK_CELL:
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        return std::make_unique<CSRangeNode>(&sheet, CSRange{c1, r1, c2, r2});
    }
    case RK_NAME:
        return FromName(static_cast<const CCNameRef*>(ref)->GetName().c_str(), sheet);
    case RK_3D: {
        const auto* r3 = static_cast<const CCRef3D*>(ref);
        CSWorkbook* book = sheet.GetWorkbookDocument();
        CSDoc* target = book ? book->GetSheetById(WORD(r3->GetSheetId())) : nullptr;
        return FromRef(target ? *target : sheet, r3->GetRef());
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<CSRangeNode> CSRangeList::FromRefs(CSDoc& sheet, const std::vector<const CCRef*>& refs)
{
    std::unique_ptr<CSRangeNode> head;
    for (const CCRef* r : refs)
        if (r)
            Append(head, FromRef(sheet, r));
    return head;
}

std::unique_ptr<CSRangeNode> CSRangeList::FromRefList(const CCRefList* list, CSDoc& sheet)
{
    std::unique_ptr<CSRangeNode> head;
    for (const CCRefList* n = list; n; n = n->next)
        Append(head, FromRef(sheet, n->ref));
    return head;
}

std::unique_ptr<CSRangeNode> CSRangeList::FromName(std::u16string_view name, CSDoc& sheet)
{
    CSWorkbook* book = sheet.GetWorkbookDocument();
    const CSNamedRegion* region = book ? book->GetNameManager().FindName(name) : nullptr;
    if (!region)
        return nullptr;
    CSDoc* owner = region->sheet >= 0 ? book->GetSheet(region->sheet) : &sheet;
    std::unique_ptr<CSRangeNode> head;
    for (int i = 0; i < region->areas.GetCount(); ++i)
        Append(head, FromRef(owner ? *owner : sheet, region->areas.GetAt(i)));
    return head;
}

std::u16string CSRangeList::Print(CSDoc& sheet, const CSRangeNode* list)
{
    cells::CTX& ctx = *sheet.ctx();
    std::u16string out;
    for (const CSRangeNode* n = list; n; n = n->next.get()) {
        const int l = std::min(n->left, n->right), r = std::max(n->left, n->right);
        const int t = std::min(n->top, n->bottom), b = std::max(n->top, n->bottom);
        if (!out.empty())
            out += std::u16string(1, GetListSeparartor(ctx)) + u" ";
        if (l == r && t == b)
            out += CCRCRef(BYTE(l), WORD(t)).PrintText(&ctx);
        else
            out += CCRegionRef(BYTE(l), WORD(t), BYTE(r), WORD(b)).PrintText(&ctx);
    }
    return out.substr(0, 4095);
}

CCRef* CSRangeList::RefOfFormula(const CCFormula* formula, CSDoc& sheet)
{
    if (!formula)
        return nullptr;
    if (formula->GetType() == FK_REF) {
        const CCRef* ref = static_cast<const CCRefFormula*>(formula)->GetRef();
        return ref ? ref->Copy() : nullptr; // #REF!
    }
    if (formula->GetType() == FK_REFOP) {
        CCCellValue value;
        formula->Eval(*sheet.ctx(), value);
        return value.GetRef() ? value.GetRef()->Copy() : nullptr;
    }
    return nullptr;
}
