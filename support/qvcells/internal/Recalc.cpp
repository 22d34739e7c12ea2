#include "support/qvcells/internal/Recalc.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"
#include "support/qvcells/internal/Eval.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

namespace cells {

namespace {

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

    // The node of `key`; kNone when it has none.
    uint32_t Find(uint64_t key) const
    {
        for (size_t i = Slot(key); m_keys[i] != kEmpty; i = (i + 1) & (m_keys.size() - 1))
            if (m_keys[i] == key)
                return m_values[i];
        return kNone;
    }
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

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

// One cell a run reaches: a formula to evaluate, or a changed cell whose readers follow.
struct Node {
    uint64_t key;
    bool eval;
};

uint32_t NextStamp()
{
    static uint32_t stamp = 0;
    if (++stamp == 0)
        ++stamp;
    return stamp;
}

size_t g_lastRunNodes = 0;

// The order of evaluation: the strongly connected components (Tarjan's, without recursion)
// of the formulas to evaluate, each pointing at its precedents (the formulas among its cells
// and inside its ranges), so that precedents come first and a cycle is one component. The
// formulas inside a range are found in a sorted list of the positions to evaluate, from which
// finished ones drop out: a range costs the open formulas it holds, not its cells, and the
// graph keeps no edge per cell of a range.
class Orderer {
public:
    Orderer(const std::vector<Node>& nodes, const NodeIndex& index) : m_nodes(nodes), m_index(index)
    {
        const uint32_t n = uint32_t(nodes.size());
        m_posOf.assign(n, kNone);
        for (uint32_t i = 0; i < n; ++i)
            if (nodes[i].eval && IsPosKey(KeyCell(nodes[i].key)))
                m_positions.emplace_back(nodes[i].key, i);
        SortPositions(m_positions);
        for (uint32_t p = 0; p < m_positions.size(); ++p)
            m_posOf[m_positions[p].second] = p;
        m_next.resize(m_positions.size() + 1);
        for (uint32_t p = 0; p <= m_positions.size(); ++p)
            m_next[p] = p;
    }

    // The nodes to evaluate in order, and whether each is in a cycle.
    void Run(std::vector<uint32_t>& order, std::vector<bool>& cycle)
    {
        const uint32_t n = uint32_t(m_nodes.size());
        // Every formula by key: the positions are in order already, so only the names' are
        // sorted, and the two merge.
        std::vector<std::pair<uint64_t, uint32_t>> names;
        for (uint32_t i = 0; i < n; ++i)
            if (m_nodes[i].eval && !IsPosKey(KeyCell(m_nodes[i].key)))
                names.emplace_back(m_nodes[i].key, i);
        std::sort(names.begin(), names.end());
        std::vector<uint32_t> roots;
        roots.reserve(m_positions.size() + names.size());
        for (size_t p = 0, q = 0; p < m_positions.size() || q < names.size();)
            roots.push_back(q == names.size() || (p < m_positions.size() && m_positions[p].first < names[q].first)
                                ? m_positions[p++].second
                                : names[q++].second);
        m_visit.assign(n, kNone);
        m_low.assign(n, 0);
        m_done.assign(n, false);
        m_self.assign(n, false);
        order.clear();
        cycle.clear();
        std::vector<uint32_t> stack;
        uint32_t counter = 0;
        for (uint32_t root : roots) {
            if (m_visit[root] != kNone)
                continue;
            Open(root, counter, stack);
            while (!m_frames.empty()) {
                const uint32_t v = m_frames.back().v;
                const uint32_t w = Successor(m_frames.back());
                if (w != kNone) {
                    if (w == v)
                        m_self[v] = true;
                    else if (m_visit[w] == kNone)
                        Open(w, counter, stack);
                    else if (!m_done[w])
                        m_low[v] = std::min(m_low[v], m_visit[w]);
                    continue;
                }
                m_frames.pop_back();
                if (m_low[v] == m_visit[v]) {
                    size_t first = order.size();
                    uint32_t x;
                    do {
                        x = stack.back();
                        stack.pop_back();
                        m_done[x] = true;
                        if (m_posOf[x] != kNone)
                            m_next[m_posOf[x]] = m_posOf[x] + 1;
                        order.push_back(x);
                    } while (x != v);
                    std::sort(order.begin() + long(first), order.end(),
                              [&](uint32_t a, uint32_t b) { return m_nodes[a].key < m_nodes[b].key; });
                    bool inCycle = order.size() - first > 1 || m_self[v];
                    cycle.resize(order.size(), inCycle);
                }
                if (!m_frames.empty()) {
                    uint32_t parent = m_frames.back().v;
                    m_low[parent] = std::min(m_low[parent], m_low[v]);
                }
            }
        }
    }

private:
    static constexpr uint32_t kNone = NodeIndex::kNone;

    // Sorted by key (sheet, column, row). A load's formulas arrive as their cells were read,
    // row by row: one stable pass by sheet and column puts them in order but for the columns
    // whose rows came out of order, each of which is then sorted on its own.
    static void SortPositions(std::vector<std::pair<uint64_t, uint32_t>>& positions)
    {
        constexpr size_t kMaxSheets = 16;
        std::vector<DWORD> sheets;
        bool few = positions.size() >= 256;
        for (size_t i = 0; few && i < positions.size(); ++i) {
            const DWORD mgr = KeyManager(positions[i].first);
            if (KeyCell(positions[i].first) >> 24) {
                few = false;
                break;
            }
            if (std::find(sheets.begin(), sheets.end(), mgr) == sheets.end()) {
                sheets.push_back(mgr);
                few = sheets.size() <= kMaxSheets;
            }
        }
        if (!few) {
            std::sort(positions.begin(), positions.end());
            return;
        }
        std::sort(sheets.begin(), sheets.end());
        // Columns are 0..255 (a position's high half of its cell key).
        const auto group = [&](uint64_t key) {
            const size_t sheet = size_t(std::lower_bound(sheets.begin(), sheets.end(), KeyManager(key)) - sheets.begin());
            return sheet * 256 + (KeyCell(key) >> 16);
        };
        std::vector<uint32_t> start(sheets.size() * 256 + 1, 0);
        for (const auto& p : positions)
            ++start[group(p.first) + 1];
        for (size_t g = 1; g < start.size(); ++g)
            start[g] += start[g - 1];
        std::vector<std::pair<uint64_t, uint32_t>> sorted(positions.size());
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (const auto& p : positions)
            sorted[at[group(p.first)]++] = p;
        for (size_t g = 0; g + 1 < start.size(); ++g) {
            auto first = sorted.begin() + long(start[g]), last = sorted.begin() + long(start[g + 1]);
            if (!std::is_sorted(first, last))
                std::sort(first, last);
        }
        positions.swap(sorted);
    }

    struct Frame {
        uint32_t v;
        // The formula's registrations, found once when it opens: the graph does not change
        // while the order is made, and a lookup in a large graph waits on memory each time.
        const DepGraph::EntryList* regs = nullptr;
        CCCellManager* mgr0 = nullptr;
        uint32_t reg = 0; // the registration being walked
        int col = -1;     // within a range: the column, and where its search goes on
        uint32_t pos = 0;
        int c2 = 0, r1 = 0, r2 = 0;
        DWORD mgr = 0;
    };

    void Open(uint32_t v, uint32_t& counter, std::vector<uint32_t>& stack)
    {
        m_visit[v] = m_low[v] = counter++;
        stack.push_back(v);
        const uint64_t key = m_nodes[v].key;
        CCCellManager* m = ManagerOf(KeyManager(key));
        m_frames.push_back(Frame{v, m ? m->Graph().FindRegistrations(KeyCell(key)) : nullptr, m});
    }

    // The first position at or after p that is not finished.
    uint32_t NextOpen(uint32_t p)
    {
        uint32_t r = p;
        while (m_next[r] != r)
            r = m_next[r];
        while (m_next[p] != r) {
            uint32_t up = m_next[p];
            m_next[p] = r;
            p = up;
        }
        return r;
    }

    uint32_t LowerBound(uint64_t key) const
    {
        return uint32_t(std::lower_bound(m_positions.begin(), m_positions.end(), std::make_pair(key, 0u)) -
                        m_positions.begin());
    }

    // The next precedent of the frame's formula that is to be evaluated; kNone at the end.
    // The managers of the nodes: the ordering runs no formula, so none goes meanwhile.
    CCCellManager* ManagerOf(DWORD id)
    {
        if (id != m_lastId || !m_last) {
            m_lastId = id;
            m_last = CCCellManager::FromId(id);
        }
        return m_last;
    }

    uint32_t Successor(Frame& f)
    {
        CCCellManager* m = f.mgr0;
        const DepGraph::EntryList* regs = f.regs;
        while (regs && f.reg < regs->size()) {
            const DepGraph::Entry& e = (*regs)[f.reg];
            if (e.kind == 1) {
                ++f.reg;
                uint32_t n = m_index.Find(MakeKey(e.mgr, e.key));
                if (n != kNone && m_nodes[n].eval)
                    return n;
                continue;
            }
            if (e.kind != 2) {
                ++f.reg;
                continue;
            }
            if (f.col < 0) {
                CCCellManager* rm = e.mgr == m->GetId() ? m : ManagerOf(e.mgr);
                int c1, r1, c2, r2;
                if (!rm || !rm->Graph().RangeRect(e.key, c1, r1, c2, r2)) {
                    ++f.reg;
                    continue;
                }
                f.col = c1, f.c2 = c2, f.r1 = r1, f.r2 = r2, f.mgr = e.mgr;
                f.pos = LowerBound(MakeKey(f.mgr, PosKey(f.col, f.r1)));
            }
            for (;;) {
                uint32_t p = NextOpen(f.pos);
                if (p < m_positions.size()) {
                    uint64_t at = m_positions[p].first;
                    int col = int(KeyCell(at) >> 16), row = int(KeyCell(at) & 0xFFFF);
                    if (KeyManager(at) == f.mgr && col == f.col && row <= f.r2) {
                        f.pos = p + 1;
                        return m_positions[p].second;
                    }
                    // Straight to the next column holding a formula to evaluate.
                    if (KeyManager(at) == f.mgr && col > f.col && col <= f.c2) {
                        f.col = col;
                        f.pos = LowerBound(MakeKey(f.mgr, PosKey(f.col, f.r1)));
                        continue;
                    }
                    if (KeyManager(at) == f.mgr && col == f.col && f.col < f.c2) {
                        ++f.col;
                        f.pos = LowerBound(MakeKey(f.mgr, PosKey(f.col, f.r1)));
                        continue;
                    }
                }
                f.col = -1;
                ++f.reg;
                break;
            }
        }
        return kNone;
    }

    const std::vector<Node>& m_nodes;
    const NodeIndex& m_index;
    std::vector<std::pair<uint64_t, uint32_t>> m_positions; // sorted keys of positions to evaluate
    std::vector<uint32_t> m_posOf;                          // node -> its position, or kNone
    std::vector<uint32_t> m_next;                           // finished positions skip to the next
    std::vector<uint32_t> m_visit, m_low;
    std::vector<bool> m_done, m_self;
    std::vector<Frame> m_frames;
    DWORD m_lastId = 0;
    CCCellManager* m_last = nullptr;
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
                 DepGraph::EntryList& regs, int depth)
{
    if (depth > 4)
        return;
    int c1, r1, c2, r2;
    switch (ref.GetType()) {
    case RK_CELL:
        ref.GetRect(c1, r1, c2, r2);
        mgr.Graph().AddCellDep(PosKey(c1, r1), self, &mgr == &owner);
        regs.push_back({mgr.GetId(), 1, PosKey(c1, r1)});
        break;
    case RK_REGION:
        ref.GetRect(c1, r1, c2, r2);
        regs.push_back({mgr.GetId(), 2, mgr.Graph().AddRangeDep(c1, r1, c2, r2, self, &mgr == &owner)});
        break;
    case RK_NAME: {
        auto& name = static_cast<const CCNameRef&>(ref).GetName();
        uint32_t id = NameId(name.view());
        mgr.Graph().AddCellDep(id, self, &mgr == &owner);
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
    // A cell without registrations is neither among the formulas nor the volatile ones.
    if (mgr.Graph().HasRegistrations(own))
        Unregister(cell, mgr);
    const CCFormula* f = cell.GetFormula();
    if (!f)
        return;
    DepKey self = MakeKey(mgr.GetId(), own);
    DepGraph::EntryList regs;
    // One list of references serves every formula a load registers (a registration that
    // starts inside another takes a list of its own).
    static thread_local std::vector<const CCRef*> shared;
    static thread_local bool sharedBusy = false;
    std::vector<const CCRef*> nested;
    struct Taken {
        std::vector<const CCRef*>& refs;
        bool shared;
        ~Taken()
        {
            refs.clear();
            if (shared)
                sharedBusy = false;
        }
    } taken{sharedBusy ? nested : shared, !sharedBusy};
    sharedBusy = true;
    std::vector<const CCRef*>& refs = taken.refs;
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
    if (isVolatile)
        mgr.Graph().Volatiles().insert(own);
}

void Recalculator::Unregister(CCCell& cell, CCCellManager& mgr)
{
    uint32_t own;
    if (!CellKey(cell, own) || !mgr.Graph().HasRegistrations(own))
        return;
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
    mgr.Graph().Volatiles().erase(own);
}

void Recalculator::UnregisterAll(CCCellManager& mgr)
{
    // Only what the cells registered in other managers' graphs: their own graph goes whole.
    const DepGraph& graph = mgr.Graph();
    const std::vector<uint32_t>& owns = graph.RegisteredKeys();
    const std::vector<DepGraph::EntryList>& lists = graph.RegisteredLists();
    for (size_t i = 0; i < owns.size(); ++i) {
        DepKey self = MakeKey(mgr.GetId(), owns[i]);
        for (const DepGraph::Entry& e : lists[i]) {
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
    size_t expected = 0;
    for (CCCellManager* m : scope)
        expected += all ? m->Graph().Formulas().size() : 0;
    std::vector<Node> nodes;
    NodeIndex index(expected);
    std::vector<uint32_t> work;
    nodes.reserve(expected);
    work.reserve(expected);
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
    // Everything downstream: the formulas reading a changed cell, directly or through a range.
    // Each range is met once per run (stamped), however many of its cells changed. A manager
    // whose formulas are all queued, and whose cells only its own formulas read, has nothing
    // downstream that is not queued already (a load's run over every formula).
    const uint32_t stamp = NextStamp();
    DWORD lastId = 0;
    CCCellManager* last = nullptr;
    bool lastComplete = false;
    for (size_t w = 0; w < work.size(); ++w) {
        uint64_t key = nodes[work[w]].key;
        if (KeyManager(key) != lastId || !last) {
            lastId = KeyManager(key);
            last = CCCellManager::FromId(lastId);
            lastComplete = all && last && last->Graph().OnlyOwnFormulasDepend() &&
                           std::find(scope.begin(), scope.end(), last) != scope.end();
        }
        CCCellManager* m = last;
        if (!m || lastComplete)
            continue;
        uint32_t cell = KeyCell(key);
        if (const auto* deps = m->Graph().CellDependents(cell))
            for (DepKey d : *deps)
                add(d, true);
        if (IsPosKey(cell))
            m->Graph().ForEachNewRangeAt(int(cell >> 16), int(cell & 0xFFFF), stamp, [&](uint32_t rid) {
                if (const auto* deps = m->Graph().RangeDependents(rid))
                    for (DepKey d : *deps)
                        add(d, true);
            });
    }
    work.clear();
    work.shrink_to_fit();
    g_lastRunNodes = nodes.size();
    std::vector<uint32_t> order;
    std::vector<bool> inCycle;
    Orderer(nodes, index).Run(order, inCycle);
    // Evaluate, precedents first.
    long long evaluated = 0;
    std::vector<CCCellManager*> touched;
    eval::RunScope kept;
    auto evaluate = [&](size_t k) {
        uint32_t v = order[k];
        CCCellManager* m = CCCellManager::FromId(KeyManager(nodes[v].key));
        if (!m)
            return;
        CCCell* cell = FindCell(*m, KeyCell(nodes[v].key));
        if (!cell || !cell->GetFormula())
            return;
        bool cycle = inCycle[k];
        if (cycle || cell->IsFormulaCirc())
            cell->SetFormulaCirc(cycle);
        kept.Allow(!cycle);
        if (!m->RecalcCell(cell->GetRef(), cell))
            return;
        if (IsPosKey(KeyCell(nodes[v].key)))
            kept.CellChanged(m, int(KeyCell(nodes[v].key) >> 16), int(KeyCell(nodes[v].key) & 0xFFFF), cell->GetValue());
        ++m->m_evaluations;
        ++evaluated;
        if (std::find(touched.begin(), touched.end(), m) == touched.end())
            touched.push_back(m);
    };
    // A run with volatile formulas (INDIRECT, OFFSET) keeps where each waiting cell stands, so
    // that a reference one builds reads calculated cells (a formula it names had read as empty
    // when it came later in the order).
    bool anyVolatile = false;
    for (CCCellManager* m : scope)
        anyVolatile = anyVolatile || !m->Graph().Volatiles().empty();
    struct Dynamic {
        std::unordered_map<uint64_t, size_t> waiting; // cell key to its place in the order
        std::vector<bool> done;
        std::function<void(size_t)> evaluate;
        int depth = 0; // nested calculations: a long chain of built references stops nesting
    } dynamic;
    eval::DynamicReadHandler outerHandler = nullptr;
    void* outerRun = nullptr;
    if (anyVolatile) {
        dynamic.done.assign(order.size(), false);
        for (size_t k = 0; k < order.size(); ++k)
            if (IsPosKey(KeyCell(nodes[order[k]].key)))
                dynamic.waiting.emplace(nodes[order[k]].key, k);
        dynamic.evaluate = evaluate;
        eval::SetDynamicReadHandler(
            [](void* run, const eval::Area& a, bool built) {
                auto& d = *static_cast<Dynamic*>(run);
                constexpr int kMaxDepth = 200;
                // In the order's own turn a formula's references were ordered before it.
                if ((!built && d.depth == 0) || d.depth >= kMaxDepth)
                    return;
                const DWORD mgr = a.mgr->GetId();
                std::vector<size_t> due;
                const double cells = double(a.Rows()) * double(a.Cols());
                if (cells <= double(d.waiting.size())) {
                    for (int r = a.r1; r <= a.r2; ++r)
                        for (int c = a.c1; c <= a.c2; ++c)
                            if (auto it = d.waiting.find(MakeKey(mgr, PosKey(c, r))); it != d.waiting.end())
                                due.push_back(it->second);
                } else {
                    for (const auto& [key, k] : d.waiting) {
                        const uint32_t cell = KeyCell(key);
                        const int c = int(cell >> 16), r = int(cell & 0xFFFF);
                        if (KeyManager(key) == mgr && c >= a.c1 && c <= a.c2 && r >= a.r1 && r <= a.r2)
                            due.push_back(k);
                    }
                }
                std::sort(due.begin(), due.end());
                for (size_t k : due) {
                    if (d.done[k])
                        continue;
                    d.done[k] = true; // before: a reference back to itself reads what it holds
                    ++d.depth;
                    d.evaluate(k);
                    --d.depth;
                }
            },
            &dynamic, &outerHandler, &outerRun);
    }
    struct EndDynamic {
        bool on;
        eval::DynamicReadHandler& handler;
        void*& run;
        ~EndDynamic()
        {
            if (on)
                eval::SetDynamicReadHandler(handler, run);
        }
    } endDynamic{anyVolatile, outerHandler, outerRun};
    for (size_t k = 0; k < order.size(); ++k) {
        if (anyVolatile) {
            if (dynamic.done[k])
                continue;
            dynamic.done[k] = true;
        }
        evaluate(k);
    }
    for (CCCellManager* m : touched)
        if (CCCellManager::FromId(m->GetId()) == m && m->GetNotifyEnable())
            m->OnUpdateIdleRecalc();
    return evaluated;
}

size_t Recalculator::LastRunNodesForTesting()
{
    return g_lastRunNodes;
}

} // namespace cells
