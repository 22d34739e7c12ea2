#include "support/qvcells/internal/Recalc.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace cells {

namespace {

constexpr uint64_t kRangeBit = 1ull << 63;

// Node numbers by key for one run: open addressing with linear probing (a run touches up to
// every formula of a workbook, so node-per-entry maps cost more than the evaluation).
class NodeIndex {
public:
    explicit NodeIndex(size_t expected)
    {
        size_t cap = 64;
        while (cap < expected * 2)
            cap <<= 1;
        m_keys.assign(cap, kEmpty);
        m_values.resize(cap);
    }
    // The node of `key`, or `next` stored as its node when the key is new (inserted = true).
    uint32_t FindOrAdd(uint64_t key, uint32_t next, bool& inserted)
    {
        if ((m_count + 1) * 2 > m_keys.size())
            Grow();
        size_t i = Slot(key);
        while (m_keys[i] != kEmpty) {
            if (m_keys[i] == key) {
                inserted = false;
                return m_values[i];
            }
            i = (i + 1) & (m_keys.size() - 1);
        }
        m_keys[i] = key;
        m_values[i] = next;
        ++m_count;
        inserted = true;
        return next;
    }

private:
    static constexpr uint64_t kEmpty = ~0ull;
    size_t Slot(uint64_t key) const
    {
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 17) & (m_keys.size() - 1);
    }
    void Grow()
    {
        std::vector<uint64_t> keys(m_keys.size() * 2, kEmpty);
        std::vector<uint32_t> values(keys.size());
        keys.swap(m_keys);
        values.swap(m_values);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) {
                size_t j = Slot(keys[i]);
                while (m_keys[j] != kEmpty)
                    j = (j + 1) & (m_keys.size() - 1);
                m_keys[j] = keys[i];
                m_values[j] = values[i];
            }
    }
    std::vector<uint64_t> m_keys;
    std::vector<uint32_t> m_values;
    size_t m_count = 0;
};

// Walks a formula for document functions and volatile functions.
void ScanCalls(const CCFormula* f, std::vector<int>& docTypes, bool& isVolatile, bool& usesNames)
{
    if (!f)
        return;
    if (f->GetType() == FK_REF) {
        auto r = static_cast<const CCRefFormula*>(f)->GetRef();
        if (r && r->GetType() == RK_NAME)
            usesNames = true;
        return;
    }
    if (f->GetType() < FK_OP)
        return;
    auto op = static_cast<const CCOpFormula*>(f);
    const CCFunc* func = op->GetFunc();
    if (func->IsVolatile())
        isVolatile = true;
    if (op->GetType() == FK_DOC)
        docTypes.push_back(static_cast<const CCDocumentFunc*>(func)->GetDocType());
    for (int i = 0; i < op->GetArgs().GetCount(); ++i)
        ScanCalls(op->GetArgs().GetAt(i), docTypes, isVolatile, usesNames);
}

// The item of a sheet link ("A1..B2" of "?Sheet").
std::unique_ptr<CCRef> LinkTarget(const CCRemoteRef& remote)
{
    CTX plain(nullptr, &invariant_LCTX);
    std::u16string item = remote.GetItem().str();
    LPCWSTR p = item.c_str();
    CCRef* ref = nullptr;
    int abs = 0;
    if (_EatSpreadRef(plain, p, &ref, &abs) && *p == 0)
        return std::unique_ptr<CCRef>(ref);
    delete ref;
    return nullptr;
}

void RegisterRef(const CCRef& ref, CCCellManager& mgr, CCCellManager& owner, DepKey self,
                 std::vector<DepGraph::Entry>& regs, int depth)
{
    if (depth > 4)
        return;
    int c1, r1, c2, r2;
    switch (ref.GetType()) {
    case RK_CELL:
        ref.GetRect(c1, r1, c2, r2);
        mgr.Graph().AddCellDep(PosKey(c1, r1), self);
        regs.push_back({mgr.GetId(), 1, PosKey(c1, r1)});
        break;
    case RK_REGION:
        ref.GetRect(c1, r1, c2, r2);
        regs.push_back({mgr.GetId(), 2, mgr.Graph().AddRangeDep(c1, r1, c2, r2, self)});
        break;
    case RK_NAME: {
        auto& name = static_cast<const CCNameRef&>(ref).GetName();
        uint32_t id = NameId(name.view());
        mgr.Graph().AddCellDep(id, self);
        regs.push_back({mgr.GetId(), 1, id});
        for (const auto& target : mgr.ResolveNameAreas(name.view()))
            if (target->GetType() != RK_NAME)
                RegisterRef(*target, mgr, owner, self, regs, depth + 1);
        break;
    }
    case RK_REMOTE: {
        auto& remote = static_cast<const CCRemoteRef&>(ref);
        if (remote.IsSheetLink()) {
            CCCellManager* target = mgr.FindSheet(remote.GetSheetName());
            std::unique_ptr<CCRef> inner = LinkTarget(remote);
            if (target && inner)
                RegisterRef(*inner, *target, owner, self, regs, depth + 1);
        } else {
            uint32_t id = owner.Graph().AddRemoteDep(remote.PrintText(nullptr), self);
            regs.push_back({owner.GetId(), 3, id});
            CCRCRef me(0, 0);
            owner.DoRemoteRegisterDependent(&ref, nullptr);
        }
        break;
    }
    case RK_3D: {
        auto& r3 = static_cast<const CCRef3D&>(ref);
        CCCellManager* target = CCCellManager::FromId(r3.GetSheetId());
        if (target && r3.GetRef())
            RegisterRef(*r3.GetRef(), *target, owner, self, regs, depth + 1);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool Recalculator::RefKey(const CCRef& ref, uint32_t& key)
{
    if (ref.GetType() == RK_CELL) {
        auto& rc = static_cast<const CCRCRef&>(ref);
        key = PosKey(rc.GetCol(), rc.GetRow());
        return true;
    }
    if (ref.GetType() == RK_NAME) {
        key = NameId(static_cast<const CCNameRef&>(ref).GetName().view());
        return true;
    }
    return false;
}

bool Recalculator::CellKey(const CCCell& cell, uint32_t& key)
{
    const CCRef* ref = cell.GetRef();
    return ref && RefKey(*ref, key);
}

CCCell* Recalculator::FindCell(CCCellManager& mgr, uint32_t key)
{
    if (IsPosKey(key))
        return mgr.GetCellAt(BYTE(key >> 16), WORD(key & 0xFFFF));
    CCNameRef name(NameOfId(key));
    CCItem* item = mgr.GetItem(&name);
    return item ? item->GetCell() : nullptr;
}

void Recalculator::Register(CCCell& cell, CCCellManager& mgr)
{
    uint32_t own;
    if (!CellKey(cell, own))
        return;
    Unregister(cell, mgr);
    const CCFormula* f = cell.GetFormula();
    if (!f)
        return;
    DepKey self = MakeKey(mgr.GetId(), own);
    std::vector<DepGraph::Entry> regs;
    std::vector<const CCRef*> refs;
    f->CollectRefs(refs);
    for (const CCRef* r : refs)
        RegisterRef(*r, mgr, mgr, self, regs, 0);
    std::vector<int> docTypes;
    bool isVolatile = false, usesNames = false;
    ScanCalls(f, docTypes, isVolatile, usesNames);
    if (usesNames)
        docTypes.push_back(DRT_NAME);
    std::sort(docTypes.begin(), docTypes.end());
    docTypes.erase(std::unique(docTypes.begin(), docTypes.end()), docTypes.end());
    for (int t : docTypes) {
        mgr.Graph().AddDocDep(t, self);
        regs.push_back({mgr.GetId(), 4, uint32_t(t)});
    }
    mgr.Graph().Registrations(own) = std::move(regs);
    mgr.Graph().Formulas().insert(own);
    if (isVolatile)
        mgr.Graph().Volatiles().insert(own);
}

void Recalculator::Unregister(CCCell& cell, CCCellManager& mgr)
{
    uint32_t own;
    if (!CellKey(cell, own) || !mgr.Graph().HasRegistrations(own)) {
        if (CellKey(cell, own)) {
            mgr.Graph().Formulas().erase(own);
            mgr.Graph().Volatiles().erase(own);
        }
        return;
    }
    DepKey self = MakeKey(mgr.GetId(), own);
    for (const DepGraph::Entry& e : mgr.Graph().Registrations(own)) {
        CCCellManager* m = e.mgr == mgr.GetId() ? &mgr : CCCellManager::FromId(e.mgr);
        if (!m)
            continue;
        switch (e.kind) {
        case 1: m->Graph().RemoveCellDep(e.key, self); break;
        case 2: m->Graph().RemoveRangeDep(e.key, self); break;
        case 3: m->Graph().RemoveRemoteDep(e.key, self); break;
        case 4: m->Graph().RemoveDocDep(int(e.key), self); break;
        default: break;
        }
    }
    mgr.Graph().DropRegistrations(own);
    mgr.Graph().Formulas().erase(own);
    mgr.Graph().Volatiles().erase(own);
}

void Recalculator::UnregisterAll(CCCellManager& mgr)
{
    std::vector<uint32_t> owns(mgr.Graph().Formulas().begin(), mgr.Graph().Formulas().end());
    for (uint32_t own : owns) {
        DepKey self = MakeKey(mgr.GetId(), own);
        for (const DepGraph::Entry& e : mgr.Graph().Registrations(own)) {
            if (e.mgr == mgr.GetId())
                continue;
            CCCellManager* m = CCCellManager::FromId(e.mgr);
            if (!m)
                continue;
            if (e.kind == 1)
                m->Graph().RemoveCellDep(e.key, self);
            else if (e.kind == 2)
                m->Graph().RemoveRangeDep(e.key, self);
        }
    }
}

void Recalculator::QueueDocItems(CCCellManager& mgr, int type)
{
    const auto* deps = mgr.Graph().DocDependents(type);
    if (!deps)
        return;
    std::vector<DepKey> keys(deps->begin(), deps->end());
    std::sort(keys.begin(), keys.end());
    for (DepKey k : keys) {
        CCCellManager* m = KeyManager(k) == mgr.GetId() ? &mgr : CCCellManager::FromId(KeyManager(k));
        if (!m)
            continue;
        CCCell* cell = FindCell(*m, KeyCell(k));
        if (!cell)
            continue;
        // Names may now point elsewhere: register again before evaluating.
        if (type == DRT_NAME)
            Register(*cell, *m);
        m->InitFormulaRecalc(cell);
    }
}

long long Recalculator::Run(const std::vector<CCCellManager*>& scope, bool all)
{
    struct Node {
        uint64_t key;
        bool eval;
    };
    size_t expected = 0;
    for (CCCellManager* m : scope)
        expected += all ? m->Graph().Formulas().size() + m->Graph().RangeCount() : 0;
    std::vector<Node> nodes;
    NodeIndex index(expected);
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<uint32_t> work;
    nodes.reserve(expected);
    work.reserve(expected);
    edges.reserve(expected * 2);
    auto add = [&](uint64_t key, bool eval) -> uint32_t {
        bool inserted;
        uint32_t n = index.FindOrAdd(key, uint32_t(nodes.size()), inserted);
        if (inserted) {
            nodes.push_back({key, eval});
            work.push_back(n);
        } else if (eval) {
            nodes[n].eval = true;
        }
        return n;
    };
    for (CCCellManager* m : scope) {
        std::vector<std::unique_ptr<CCRef>> formulas = m->GetFormulaList().Take();
        std::vector<std::unique_ptr<CCRef>> changed = m->GetIdleList().Take();
        uint32_t k;
        for (auto& r : formulas)
            if (RefKey(*r, k))
                add(MakeKey(m->GetId(), k), true);
        for (auto& r : changed) {
            if (RefKey(*r, k)) {
                add(MakeKey(m->GetId(), k), false);
            } else if (r->GetType() == RK_REGION) {
                // A region changed as a whole: the cells' dependents and the ranges holding it.
                int c1, r1, c2, r2;
                r->GetRect(c1, r1, c2, r2);
                m->EnumCells(c1, r1, c2, r2, [&](CCCell*, int col, int row) {
                    add(MakeKey(m->GetId(), PosKey(col, row)), false);
                    return true;
                });
            } else if (r->GetType() == RK_REMOTE) {
                uint32_t rid = m->Graph().RemoteId(r->PrintText(nullptr));
                if (const auto* deps = m->Graph().RemoteDependents(rid))
                    for (DepKey d : *deps)
                        add(d, true);
            }
        }
        // The sheet's list of what follows the changes (names' users beside the engine's own
        // registrations): each joins as a formula to evaluate, the graph orders them all. The
        // graph holds the engine's own already, so a workbook without names skips the lists.
        const CCWorkbook* book = changed.empty() ? nullptr : m->GetWorkbook();
        if (book && book->HasNames()) {
            CCRecalcList pending;
            std::vector<uint32_t> changedKeys;
            for (auto& r : changed) {
                pending.AddLast(*r);
                if (RefKey(*r, k))
                    changedKeys.push_back(k);
            }
            for (auto& r : changed)
                m->ProcessDependents(r.get(), pending);
            for (auto& r : changed)
                m->PatchProcessDependents(r.get(), pending);
            std::sort(changedKeys.begin(), changedKeys.end());
            for (int i = 0; const CCRef* d = pending.GetAt(i); ++i) {
                DWORD owner = m->GetId();
                const CCRef* inner = d;
                if (d->GetType() == RK_3D) {
                    owner = static_cast<const CCRef3D*>(d)->GetSheetId();
                    inner = static_cast<const CCRef3D*>(d)->GetRef();
                }
                if (!inner || !RefKey(*inner, k))
                    continue;
                if (owner == m->GetId() && std::binary_search(changedKeys.begin(), changedKeys.end(), k))
                    continue;
                add(MakeKey(owner, k), true);
            }
        }
        if (all)
            for (uint32_t f : m->Graph().Formulas())
                add(MakeKey(m->GetId(), f), true);
        if (!nodes.empty())
            for (uint32_t v : m->Graph().Volatiles())
                add(MakeKey(m->GetId(), v), true);
    }
    if (nodes.empty())
        return 0;
    // Everything downstream.
    std::vector<uint32_t> ranges;
    for (size_t w = 0; w < work.size(); ++w) {
        uint32_t i = work[w];
        uint64_t key = nodes[i].key;
        if (key & kRangeBit) {
            CCCellManager* m = CCCellManager::FromId(DWORD((key & ~kRangeBit) >> 32));
            if (!m)
                continue;
            if (const auto* deps = m->Graph().RangeDependents(uint32_t(key)))
                for (DepKey d : *deps)
                    edges.emplace_back(i, add(d, true));
            continue;
        }
        CCCellManager* m = CCCellManager::FromId(KeyManager(key));
        if (!m)
            continue;
        uint32_t cell = KeyCell(key);
        if (const auto* deps = m->Graph().CellDependents(cell))
            for (DepKey d : *deps)
                edges.emplace_back(i, add(d, true));
        if (IsPosKey(cell)) {
            m->Graph().RangesAt(int(cell >> 16), int(cell & 0xFFFF), ranges);
            for (uint32_t rid : ranges)
                edges.emplace_back(i, add(kRangeBit | (uint64_t(m->GetId()) << 32) | rid, false));
        }
    }
    // Adjacency (compressed rows).
    const uint32_t n = uint32_t(nodes.size());
    std::vector<uint32_t> start(n + 1, 0), adj(edges.size());
    for (auto& e : edges)
        ++start[e.first + 1];
    for (uint32_t i = 0; i < n; ++i)
        start[i + 1] += start[i];
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (auto& e : edges)
            adj[fill[e.first]++] = e.second;
    }
    edges.clear();
    edges.shrink_to_fit();
    // Strongly connected components, iteratively (Tarjan); found sinks first.
    const uint32_t unvisited = 0xFFFFFFFFu;
    std::vector<uint32_t> order(n, unvisited), low(n, 0), comp(n, unvisited);
    std::vector<uint32_t> stack, callStack, edgePos;
    // Components as runs of one array, in the order they were found.
    std::vector<uint32_t> compNodes, compStart;
    compNodes.reserve(n);
    uint32_t counter = 0;
    for (uint32_t root = 0; root < n; ++root) {
        if (order[root] != unvisited)
            continue;
        callStack.push_back(root);
        edgePos.push_back(start[root]);
        order[root] = low[root] = counter++;
        stack.push_back(root);
        while (!callStack.empty()) {
            uint32_t v = callStack.back();
            uint32_t& pos = edgePos.back();
            if (pos < start[v + 1]) {
                uint32_t w = adj[pos++];
                if (order[w] == unvisited) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    callStack.push_back(w);
                    edgePos.push_back(start[w]);
                } else if (comp[w] == unvisited) {
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            if (low[v] == order[v]) {
                compStart.push_back(uint32_t(compNodes.size()));
                uint32_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    comp[w] = uint32_t(compStart.size() - 1);
                    compNodes.push_back(w);
                } while (w != v);
            }
            callStack.pop_back();
            edgePos.pop_back();
            if (!callStack.empty()) {
                uint32_t parent = callStack.back();
                low[parent] = std::min(low[parent], low[v]);
            }
        }
    }
    // Evaluate in topological order: the components in reverse of how they were found.
    long long evaluated = 0;
    std::vector<CCCellManager*> touched;
    compStart.push_back(uint32_t(compNodes.size()));
    for (size_t ci = compStart.size() - 1; ci-- > 0;) {
        uint32_t* first = compNodes.data() + compStart[ci];
        uint32_t* last = compNodes.data() + compStart[ci + 1];
        bool cycle = last - first > 1;
        if (!cycle)
            for (uint32_t e = start[*first]; e < start[*first + 1]; ++e)
                cycle = cycle || adj[e] == *first;
        std::sort(first, last);
        for (const uint32_t* it = first; it != last; ++it) {
            uint32_t v = *it;
            if (!nodes[v].eval || (nodes[v].key & kRangeBit))
                continue;
            CCCellManager* m = CCCellManager::FromId(KeyManager(nodes[v].key));
            if (!m)
                continue;
            CCCell* cell = FindCell(*m, KeyCell(nodes[v].key));
            if (!cell || !cell->GetFormula())
                continue;
            if (cycle || cell->IsFormulaCirc())
                cell->SetFormulaCirc(cycle);
            if (!m->RecalcCell(cell->GetRef(), cell))
                continue;
            ++m->m_evaluations;
            ++evaluated;
            if (std::find(touched.begin(), touched.end(), m) == touched.end())
                touched.push_back(m);
        }
    }
    for (CCCellManager* m : touched)
        if (CCCellManager::FromId(m->GetId()) == m && m->GetNotifyEnable())
            m->OnUpdateIdleRecalc();
    return evaluated;
}

} // namespace cells
