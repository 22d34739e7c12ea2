/*
 * Answers what an item covers and keeps its dependents in the dependency graph of the context's
 * cell manager. This base class gives no reference, so its dependent methods do nothing until a
 * derived class overrides GetRef. Loading, saving and updating turn references into 32-bit keys
 * and pair them with the manager's id, while registering hands the references to the manager.
 */
#include "support/qvcells/Item.h"

#include "support/qvcells/CellManager.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/internal/DepGraph.h"
#include "support/qvcells/internal/Recalc.h"

CCItem::CCItem() = default;
CCItem::~CCItem() = default;

const CCRef* CCItem::GetRef() const
{
    return nullptr;
}

BOOL CCItem::Contain(const CCRef* ref) const
{
    const CCRef* mine = GetRef();
    return mine && ref && ref->IsInside(mine);
}

void CCItem::Read(cells::CTX&, CArchive&) {}
void CCItem::Write(cells::CTX&, CArchive&) const {}

void CCItem::RegisterDependent(cells::CTX& ctx, const CCRef& dependent)
{
    if (ctx.GetCellManager() && GetRef())
        ctx.GetCellManager()->RegisterDependent(*GetRef(), dependent);
}

CCRefList* CCItem::LoadDependents(cells::CTX& ctx) const
{
    CCCellManager* mgr = ctx.GetCellManager();
    uint32_t key;
    // A reference that RefKey cannot turn into a key has no place in the graph, so it gives an
    // empty list.
    if (!mgr || !GetRef() || !cells::Recalculator::RefKey(*GetRef(), key))
        return nullptr;
    CCRefList* list = nullptr;
    for (cells::DepKey d : mgr->Graph().GetCellDependents(key)) {
        // The references built below carry no manager, so a dependent of another manager would
        // pass for one of this manager.
        if (cells::KeyManager(d) != mgr->GetId())
            continue;
        uint32_t k = cells::KeyCell(d);
        // A position key holds the first coordinate in bits 16 to 23 and the second in the low 16:
        // low bits 0x020005 give 2 and 5.
        CCRef* r = cells::IsPosKey(k) ? static_cast<CCRef*>(new CCRCRef(BYTE(k >> 16), WORD(k & 0xFFFF)))
                                      : static_cast<CCRef*>(new CCNameRef(cells::NameOfId(k)));
        list = RefListAddLastItem(list, r);
    }
    return list;
}

void CCItem::SaveDependents(cells::CTX& ctx, const CCRefList* dependents)
{
    CCCellManager* mgr = ctx.GetCellManager();
    uint32_t key;
    if (!mgr || !GetRef() || !cells::Recalculator::RefKey(*GetRef(), key))
        return;
    std::vector<cells::DepKey> deps;
    for (const CCRefList* p = dependents; p; p = p->next) {
        uint32_t k;
        // References without a key are skipped; a null list leaves deps empty, which clears the
        // item's dependents.
        if (p->ref && cells::Recalculator::RefKey(*p->ref, k))
            deps.push_back(cells::MakeKey(mgr->GetId(), k));
    }
    mgr->Graph().SetCellDependents(key, deps);
}

void CCItem::UpdateDependent(cells::CTX& ctx, const CCRef& from, const CCRef& to)
{
    CCCellManager* mgr = ctx.GetCellManager();
    uint32_t key, a, b;
    if (!mgr || !GetRef() || !cells::Recalculator::RefKey(*GetRef(), key) || !cells::Recalculator::RefKey(from, a) ||
        !cells::Recalculator::RefKey(to, b))
        return;
    // Removing comes first: when both references have the same key, the other order could end
    // without the dependent.
    mgr->Graph().RemoveCellDep(key, cells::MakeKey(mgr->GetId(), a));
    mgr->Graph().AddCellDep(key, cells::MakeKey(mgr->GetId(), b));
}
