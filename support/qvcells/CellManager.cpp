#include "support/qvcells/CellManager.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Sheet.h"
#include "support/qvcells/internal/DepGraph.h"
#include "support/qvcells/internal/Recalc.h"
#include "support/qvcells/internal/RecalcList.h"
#include "support/qvcells/internal/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

// ---- CCRecalcList ----

namespace {
constexpr uint64_t kNoKey = ~uint64_t(0);

// Entries the lists of this thread have stepped over, for the tests of their cost.
thread_local size_t visited = 0;

constexpr uint64_t k3D = uint64_t(1) << 63;

// A cell's or name's key; a 3-D reference to one carries its sheet above it (a sheet's hooks
// queue the users of names on other sheets so).
uint64_t TagOf(const CCRef& ref)
{
    uint32_t k;
    if (ref.GetType() == RK_3D) {
        const auto& r3 = static_cast<const CCRef3D&>(ref);
        const CCRef* inner = r3.GetRef();
        if (!inner || r3.GetSheetId() >= 0x7FFFFFFF || !cells::Recalculator::RefKey(*inner, k))
            return kNoKey;
        return k3D | uint64_t(r3.GetSheetId()) << 32 | k;
    }
    return cells::Recalculator::RefKey(ref, k) ? uint64_t(k) : kNoKey;
}
} // namespace

// The entries form a tree ordered by position (a treap counting each subtree's entries), and
// every cell's or name's entries are indexed by its key: finding, inserting and removing an
// entry cost a walk from the root, not from the front, however many thousands wait. A sheet's
// hooks find and move one dependent after another, so a walk from the front made a
// recalculation quadratic. Regions keep no key and are compared in order.
// Every changed cell waits here until the next recalculation, so a sheet filled by a program
// holds one entry a cell: an entry is one allocation, with a plain cell reference inline and
// the index an open table of the entries themselves (a key's further entries chained).
// Plain cells queued at the end once each (all a filled sheet's idle list ever holds) wait
// apart, behind the tree, as their packed positions in order with an open table of them: 12 to
// 20 bytes a cell instead of about 100. What needs the tree's positions moves them into it.
struct CCRecalcList::Impl {
    struct Node {
        std::unique_ptr<CCRef> other; // any reference but a plain cell's
        CCRCRef cell;
        uint64_t tag = 0;
        Node* left = nullptr;
        Node* right = nullptr;
        Node* up = nullptr;
        Node* sameKey = nullptr; // the next entry of this key
        uint32_t prio = 0;
        uint32_t size = 1;
        const CCRef& Ref() const { return *RefPtr(); }
        const CCRef* RefPtr() const { return other ? other.get() : static_cast<const CCRef*>(&cell); }
    };
    // The first entry of each key, by open addressing (linear probes, at most half full).
    struct KeyIndex {
        std::vector<Node*> slots;
        size_t used = 0;

        static size_t Hash(uint64_t tag)
        {
            tag ^= tag >> 33;
            tag *= 0xFF51AFD7ED558CCDull;
            tag ^= tag >> 33;
            return size_t(tag);
        }
        size_t Slot(uint64_t tag) const
        {
            const size_t mask = slots.size() - 1;
            size_t i = Hash(tag) & mask;
            while (slots[i] && slots[i]->tag != tag)
                i = (i + 1) & mask;
            return i;
        }
        Node* Find(uint64_t tag) const
        {
            return slots.empty() ? nullptr : slots[Slot(tag)];
        }
        // Puts n first among its key's entries.
        void Push(Node* n)
        {
            if ((used + 1) * 2 > slots.size())
                Grow();
            const size_t i = Slot(n->tag);
            n->sameKey = slots[i];
            if (!slots[i])
                ++used;
            slots[i] = n;
        }
        void Grow()
        {
            std::vector<Node*> old(std::max<size_t>(16, slots.size() * 2), nullptr);
            old.swap(slots);
            for (Node* n : old)
                if (n)
                    slots[Slot(n->tag)] = n;
        }
        // Takes the key out; its slot's followers move back so that no probe stops short.
        void Erase(uint64_t tag)
        {
            if (slots.empty())
                return;
            const size_t mask = slots.size() - 1;
            size_t hole = Slot(tag);
            if (!slots[hole])
                return;
            slots[hole] = nullptr;
            --used;
            for (size_t i = (hole + 1) & mask; slots[i]; i = (i + 1) & mask) {
                const size_t home = Hash(slots[i]->tag) & mask;
                // The entry stays when its home lies cyclically in (hole, i].
                if (hole < i ? (home > hole && home <= i) : (home > hole || home <= i))
                    continue;
                slots[hole] = slots[i];
                slots[i] = nullptr;
                hole = i;
            }
        }
        // Unchains n; the key goes when it was its last entry.
        void Remove(Node* n)
        {
            const size_t i = Slot(n->tag);
            if (slots[i] == n) {
                if (n->sameKey)
                    slots[i] = n->sameKey;
                else
                    Erase(n->tag);
                return;
            }
            for (Node* p = slots[i]; p; p = p->sameKey)
                if (p->sameKey == n) {
                    p->sameKey = n->sameKey;
                    return;
                }
        }
        void Clear()
        {
            slots.clear();
            slots.shrink_to_fit();
            used = 0;
        }
    };
    // The plain cells behind the tree: PosKey values in order (kDead where one was taken out),
    // each live one once, none also in the tree.
    struct Tail {
        static constexpr uint32_t kDead = ~uint32_t(0);
        std::vector<uint32_t> order;
        std::vector<uint32_t> slots; // 1 + the entry's index in order, 0 for none
        size_t live = 0;

        size_t Slot(uint32_t key) const
        {
            const size_t mask = slots.size() - 1;
            size_t i = KeyIndex::Hash(key) & mask;
            while (slots[i] && order[slots[i] - 1] != key)
                i = (i + 1) & mask;
            return i;
        }
        bool Contains(uint32_t key) const { return live != 0 && slots[Slot(key)] != 0; }
        void Push(uint32_t key)
        {
            if ((order.size() + 1) * 2 > slots.size())
                Rehash(std::max<size_t>(16, slots.size() * 2));
            slots[Slot(key)] = uint32_t(order.size() + 1);
            order.push_back(key);
            ++live;
        }
        // Rebuilds the table (and drops the dead entries) at a capacity of `size` slots.
        void Rehash(size_t size)
        {
            std::erase(order, kDead);
            std::vector<uint32_t>(size, 0).swap(slots);
            for (size_t i = 0; i < order.size(); ++i)
                slots[Slot(order[i])] = uint32_t(i + 1);
        }
        void Erase(uint32_t key)
        {
            if (live == 0)
                return;
            const size_t mask = slots.size() - 1;
            size_t hole = Slot(key);
            if (!slots[hole])
                return;
            order[slots[hole] - 1] = kDead;
            slots[hole] = 0;
            --live;
            for (size_t i = (hole + 1) & mask; slots[i]; i = (i + 1) & mask) {
                const size_t home = KeyIndex::Hash(order[slots[i] - 1]) & mask;
                if (hole < i ? (home > hole && home <= i) : (home > hole || home <= i))
                    continue;
                slots[hole] = slots[i];
                slots[i] = 0;
                hole = i;
            }
            if (live == 0)
                Clear();
            else if (live * 4 < order.size() && order.size() > 64)
                Rehash(slots.size());
        }
        void Clear()
        {
            order = {};
            slots = {};
            live = 0;
        }
    };
    Node* root = nullptr;
    KeyIndex keys; // each cell's or name's entries
    Tail tail;
    size_t unkeyed = 0;
    size_t threeD = 0; // keyed 3-D references, which a cell's removal must still compare
    // The unkeyed and 3-D entries: all a cell's or name's removal compares beyond its own key.
    std::unordered_set<Node*> odd;
    uint32_t seed = 0x9E3779B9u;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Clear(); }

    static size_t Size(const Node* n) { return n ? n->size : 0; }
    static void Fix(Node* n)
    {
        n->size = uint32_t(1 + Size(n->left) + Size(n->right));
        if (n->left)
            n->left->up = n;
        if (n->right)
            n->right->up = n;
    }
    uint32_t NextPrio()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }
    Node* Merge(Node* a, Node* b)
    {
        if (!a)
            return b;
        if (!b)
            return a;
        ++visited;
        if (a->prio > b->prio) {
            a->right = Merge(a->right, b);
            Fix(a);
            return a;
        }
        b->left = Merge(a, b->left);
        Fix(b);
        return b;
    }
    // The first n entries of t go to a, the others to b.
    void Split(Node* t, size_t n, Node*& a, Node*& b)
    {
        if (!t) {
            a = b = nullptr;
            return;
        }
        ++visited;
        if (Size(t->left) < n) {
            Split(t->right, n - Size(t->left) - 1, t->right, b);
            a = t;
            Fix(a);
        } else {
            Split(t->left, n, a, t->left);
            b = t;
            Fix(b);
        }
    }
    void SetRoot(Node* n)
    {
        root = n;
        if (root)
            root->up = nullptr;
    }
    size_t Rank(const Node* n) const
    {
        size_t r = Size(n->left);
        for (; n->up; n = n->up) {
            ++visited;
            if (n == n->up->right)
                r += Size(n->up->left) + 1;
        }
        return r;
    }
    Node* At(size_t i) const
    {
        for (Node* t = root; t;) {
            ++visited;
            const size_t l = Size(t->left);
            if (i == l)
                return t;
            if (i < l) {
                t = t->left;
            } else {
                i -= l + 1;
                t = t->right;
            }
        }
        return nullptr;
    }
    // Visits the entries in order until fn answers false.
    template <class Fn> void Walk(Fn fn) const
    {
        std::vector<Node*> stack;
        for (Node* t = root; t || !stack.empty();) {
            if (t) {
                stack.push_back(t);
                t = t->left;
                continue;
            }
            t = stack.back();
            stack.pop_back();
            ++visited;
            if (!fn(t))
                return;
            t = t->right;
        }
    }
    std::vector<Node*> Nodes() const
    {
        std::vector<Node*> out;
        out.reserve(Size(root));
        Walk([&](Node* n) {
            out.push_back(n);
            return true;
        });
        return out;
    }

    void Insert(size_t pos, const CCRef& ref, uint64_t tag)
    {
        Node* n = new Node;
        // Only a plain cell reference fits inline; anything else (or derived) keeps its copy.
        if (typeid(ref) == typeid(CCRCRef))
            n->cell = static_cast<const CCRCRef&>(ref);
        else
            n->other.reset(ref.Copy());
        n->tag = tag;
        n->prio = NextPrio();
        Node *a, *b;
        Split(root, pos, a, b);
        SetRoot(Merge(Merge(a, n), b));
        if (tag == kNoKey) {
            ++unkeyed;
            odd.insert(n);
            return;
        }
        keys.Push(n);
        if (tag & k3D) {
            ++threeD;
            odd.insert(n);
        }
    }
    // Takes an entry out of the order (its key's index is the caller's) and frees it.
    void Unlink(Node* n)
    {
        Node *a, *b, *mid, *c;
        Split(root, Rank(n), a, b);
        Split(b, 1, mid, c);
        SetRoot(Merge(a, c));
        delete mid;
    }
    void Forget(Node* n)
    {
        if (n->tag == kNoKey) {
            --unkeyed;
            odd.erase(n);
            return;
        }
        if (n->tag & k3D) {
            --threeD;
            odd.erase(n);
        }
        keys.Remove(n);
    }
    // The first entry of a key and its position; null when none is queued.
    Node* First(uint64_t tag, size_t& pos) const
    {
        Node* first = nullptr;
        for (Node* n = keys.Find(tag); n; n = n->sameKey)
            if (const size_t r = Rank(n); !first || r < pos) {
                first = n;
                pos = r;
            }
        return first;
    }
    void EraseKey(uint64_t tag)
    {
        Node* doomed = keys.Find(tag);
        if (!doomed)
            return;
        keys.Erase(tag);
        while (doomed) {
            Node* next = doomed->sameKey;
            if (tag & k3D) {
                --threeD;
                odd.erase(doomed);
            }
            Unlink(doomed);
            doomed = next;
        }
    }
    // Drops the entries the test picks; the others keep their order.
    template <class Pick> void EraseIf(Pick pick)
    {
        std::vector<Node*> kept;
        for (Node* n : Nodes()) {
            if (pick(*n)) {
                Forget(n);
                delete n;
            } else {
                kept.push_back(n);
            }
        }
        // The kept entries rebuilt in one pass, each keeping its priority.
        std::vector<Node*> spine;
        for (Node* n : kept) {
            Node* last = nullptr;
            n->left = n->right = nullptr;
            while (!spine.empty() && spine.back()->prio < n->prio) {
                last = spine.back();
                spine.pop_back();
            }
            n->left = last;
            if (!spine.empty())
                spine.back()->right = n;
            spine.push_back(n);
        }
        SetRoot(spine.empty() ? nullptr : spine.front());
        // Sizes and parents from the leaves up: each entry follows its children.
        std::vector<Node*> order, stack;
        if (root)
            stack.push_back(root);
        while (!stack.empty()) {
            Node* t = stack.back();
            stack.pop_back();
            order.push_back(t);
            if (t->left)
                stack.push_back(t->left);
            if (t->right)
                stack.push_back(t->right);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            Fix(*it);
    }
    void Clear()
    {
        for (Node* n : Nodes())
            delete n;
        root = nullptr;
        keys.Clear();
        tail.Clear();
        unkeyed = 0;
        threeD = 0;
        odd.clear();
    }
    // The tail's cells join the tree at its end, in their order.
    void Spill()
    {
        if (tail.live == 0)
            return;
        Tail cells = std::move(tail);
        tail.Clear();
        for (uint32_t key : cells.order)
            if (key != Tail::kDead)
                Insert(Size(root), CCRCRef(BYTE(key >> 16), WORD(key & 0xFFFF)), key);
    }
    size_t Count() const { return Size(root) + tail.live; }
    // A 3-D tag carries a cell's key in its low half, and no tail entry is one.
    bool InTail(uint64_t tag) const { return !(tag & k3D) && tail.Contains(uint32_t(tag)); }
};

CCRecalcList::CCRecalcList() : m(std::make_unique<Impl>()) {}
CCRecalcList::~CCRecalcList() = default;

void CCRecalcList::Add(const CCRef& ref)
{
    const uint64_t tag = TagOf(ref);
    if (tag != kNoKey ? m->keys.Find(tag) != nullptr || m->InTail(tag) : Contains(ref))
        return;
    if (typeid(ref) == typeid(CCRCRef)) {
        m->tail.Push(uint32_t(tag));
        return;
    }
    m->Spill();
    m->Insert(Impl::Size(m->root), ref, tag);
}

void CCRecalcList::Remove(const CCRef& ref)
{
    const auto pick = [&](const Impl::Node& e) { return e.Ref().IsEqual(&ref) || e.Ref().IsInside(&ref); };
    // In a cell or a name lies no other cell or name than itself: beyond its own key only the
    // ranges and 3-D entries are compared, and the tail (plain cells) keeps its place.
    if (const uint64_t tag = TagOf(ref); tag != kNoKey && !(tag & k3D)) {
        m->EraseKey(tag);
        if (ref.GetType() == RK_CELL)
            m->tail.Erase(uint32_t(tag));
        std::vector<Impl::Node*> doomed;
        for (Impl::Node* n : m->odd) {
            ++visited;
            if (pick(*n))
                doomed.push_back(n);
        }
        for (Impl::Node* n : doomed) {
            m->Forget(n);
            m->Unlink(n);
        }
        return;
    }
    m->Spill();
    m->EraseIf(pick);
}

void CCRecalcList::Empty()
{
    m->Clear();
}

int CCRecalcList::GetCount() const
{
    return int(m->Count());
}

bool CCRecalcList::Contains(const CCRef& ref) const
{
    const uint64_t tag = TagOf(ref);
    if (tag != kNoKey)
        return m->keys.Find(tag) != nullptr || m->InTail(tag);
    return Find(ref) >= 0;
}

std::vector<std::unique_ptr<CCRef>> CCRecalcList::Take()
{
    std::vector<std::unique_ptr<CCRef>> out;
    out.reserve(m->Count());
    for (Impl::Node* n : m->Nodes())
        out.push_back(n->other ? std::move(n->other) : std::make_unique<CCRCRef>(n->cell));
    for (uint32_t key : m->tail.order)
        if (key != Impl::Tail::kDead)
            out.push_back(std::make_unique<CCRCRef>(BYTE(key >> 16), WORD(key & 0xFFFF)));
    m->Clear();
    return out;
}

void CCRecalcList::Exclude(const CCRef& ref)
{
    const uint64_t tag = TagOf(ref);
    // A keyed reference is found in the index, so absent ones cost no walk.
    if (tag != kNoKey) {
        m->EraseKey(tag);
        if (!(tag & k3D))
            m->tail.Erase(uint32_t(tag));
        return;
    }
    if (m->unkeyed != 0)
        m->EraseIf([&](const Impl::Node& e) { return e.tag == kNoKey && e.Ref().IsEqual(&ref); });
}

void CCRecalcList::AddLast(const CCRef& ref)
{
    InsertAt(GetCount(), ref);
}

void CCRecalcList::InsertAt(int at, const CCRef& ref)
{
    m->Spill();
    const size_t pos = at < 0 ? 0 : std::min(size_t(at), Impl::Size(m->root));
    m->Insert(pos, ref, TagOf(ref));
}

void CCRecalcList::RemoveAt(int at)
{
    if (at < 0)
        return;
    m->Spill();
    Impl::Node* n = m->At(size_t(at));
    if (!n)
        return;
    m->Forget(n);
    m->Unlink(n);
}

int CCRecalcList::Find(const CCRef& ref) const
{
    const uint64_t tag = TagOf(ref);
    if (tag != kNoKey) {
        // A tail without gaps answers its entry's place as it stands.
        if (m->InTail(tag) && m->tail.live == m->tail.order.size())
            return int(Impl::Size(m->root) + m->tail.slots[m->tail.Slot(uint32_t(tag))] - 1);
        m->Spill();
        size_t pos = 0;
        return m->First(tag, pos) ? int(pos) : -1;
    }
    int found = -1;
    if (m->unkeyed != 0) {
        int i = 0;
        m->Walk([&](const Impl::Node* n) {
            if (n->tag == kNoKey && n->Ref().IsEqual(&ref)) {
                found = i;
                return false;
            }
            ++i;
            return true;
        });
    }
    return found;
}

const CCRef* CCRecalcList::GetAt(int at) const
{
    m->Spill();
    const Impl::Node* n = at >= 0 ? m->At(size_t(at)) : nullptr;
    return n ? n->RefPtr() : nullptr;
}

size_t cells::RecalcListVisitsForTesting()
{
    return visited;
}

// ---- CCCellManager ----

CCCellManager::CCCellManager() : m_id(cells::registry::Add(this)), m_ctx(this), m_graph(std::make_unique<cells::DepGraph>())
{
}

CCCellManager::~CCCellManager()
{
    cells::Recalculator::UnregisterAll(*this);
    cells::registry::Remove(m_id);
}

CCCellManager* CCCellManager::FromId(DWORD id)
{
    return cells::registry::Find(id);
}

CCItem* CCCellManager::GetItem(const CCRef*)
{
    return nullptr;
}

CCCell* CCCellManager::GetCell(const CCRef* ref)
{
    CCItem* item = GetItem(ref);
    return item ? item->GetCell() : nullptr;
}

CCCell* CCCellManager::GetCellAt(BYTE col, WORD row)
{
    // A sheet that only answers GetItem is reached through it.
    CCRCRef ref(col, row);
    CCItem* item = GetItem(&ref);
    return item ? item->GetCell() : nullptr;
}

void CCCellManager::EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int, int)>& fn)
{
    int lastCol = CC_MAXCOL, lastRow = CC_MAXROW;
    GetUsedExtent(lastCol, lastRow);
    if (c2 > lastCol)
        c2 = lastCol;
    if (r2 > lastRow)
        r2 = lastRow;
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r)
            if (CCCell* cell = GetCellAt(BYTE(c), WORD(r)))
                if (!fn(cell, c, r))
                    return;
}

void CCCellManager::GetUsedExtent(int& lastCol, int& lastRow)
{
    lastCol = CC_MAXCOL;
    lastRow = CC_MAXROW;
}

CCWorkbook* CCCellManager::GetWorkbook()
{
    return nullptr;
}

CCCellManager* CCCellManager::FindSheet(std::u16string_view name)
{
    CCWorkbook* wb = GetWorkbook();
    return wb ? wb->FindSheet(name) : nullptr;
}

std::u16string CCCellManager::GetSheetTitle() const
{
    return {};
}

namespace {

// The rectangle of a name's area, a sheet link's item read as a cell or region.
bool AreaRect(const CCRef& area, int& c1, int& r1, int& c2, int& r2)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    std::unique_ptr<CCRef> inner;
    const CCRef* rect = &area;
    if (area.GetType() == RK_REMOTE) {
        const std::u16string item = static_cast<const CCRemoteRef&>(area).GetItem().str();
        LPCWSTR p = item.c_str();
        CCRef* parsed = nullptr;
        int abs = 0;
        const bool ok = _EatRef(ctx, p, &parsed, &abs);
        inner.reset(parsed);
        rect = ok && _IsEmpty(p) ? inner.get() : nullptr;
    }
    return rect && rect->GetRect(c1, r1, c2, r2);
}

// The cells of a name's area; 0 when it is no cell or region.
long long AreaCells(const CCRef& area)
{
    int c1, r1, c2, r2;
    return AreaRect(area, c1, r1, c2, r2) ? (long long)(c2 - c1 + 1) * (r2 - r1 + 1) : 0;
}

} // namespace

BOOL CCCellManager::GetTransportValue(std::u16string_view item, int index, CCCellValue& value)
{
    // A name resolves to a sheet link, a link to a cell or region: two steps at most.
    CCCellManager* mgr = this;
    std::u16string text(item);
    for (int step = 0; step < 3 && mgr && index >= 0; ++step) {
        cells::CTX plain(mgr, &cells::invariant_LCTX);
        LPCWSTR p = text.c_str();
        CCRef* parsed = nullptr;
        int abs = 0;
        if (!_EatRef(plain, p, &parsed, &abs)) {
            delete parsed;
            return FALSE;
        }
        std::unique_ptr<CCRef> ref(parsed);
        if (!ref || !_IsEmpty(p))
            return FALSE;
        int c1, r1, c2, r2;
        switch (ref->GetType()) {
        case RK_CELL:
        case RK_REGION: {
            ref->GetRect(c1, r1, c2, r2);
            long long width = c2 - c1 + 1, cells = width * (r2 - r1 + 1);
            if (index >= cells)
                return FALSE;
            int col = c1 + int(index % width), row = r1 + int(index / width);
            CCCell* cell = mgr->GetCellAt(BYTE(col), WORD(row));
            if (cell)
                value = cell->GetValue();
            else
                value.SetEmpty();
            return TRUE;
        }
        case RK_NAME: {
            // The index counts the cells of a name area by area.
            auto areas = mgr->ResolveNameAreas(static_cast<const CCNameRef&>(*ref).GetName().view());
            if (areas.empty())
                return FALSE;
            size_t at = 0;
            for (; at + 1 < areas.size(); ++at) {
                const long long cells = AreaCells(*areas[at]);
                if (cells <= 0 || index < cells)
                    break;
                index -= int(cells);
            }
            text = areas[at]->PrintText(&plain);
            break;
        }
        case RK_REMOTE: {
            auto& link = static_cast<const CCRemoteRef&>(*ref);
            if (!link.IsSheetLink())
                return FALSE;
            mgr = mgr->FindSheet(link.GetSheetName());
            text = link.GetItem().str();
            break;
        }
        default:
            return FALSE;
        }
    }
    return FALSE;
}

CCRef* CCCellManager::ResolveName(std::u16string_view name)
{
    CCWorkbook* wb = GetWorkbook();
    return wb ? wb->ResolveName(name) : nullptr;
}

std::vector<std::unique_ptr<CCRef>> CCCellManager::ResolveNameAreas(std::u16string_view name)
{
    if (CCWorkbook* wb = GetWorkbook())
        return wb->ResolveNameAreas(name);
    std::vector<std::unique_ptr<CCRef>> out;
    if (CCRef* one = ResolveName(name))
        out.emplace_back(one);
    return out;
}

void CCCellManager::OnRemoveItem(CCItem* item)
{
    if (!item)
        return;
    if (CCCell* cell = item->GetCell())
        cells::Recalculator::Unregister(*cell, *this);
    if (const CCRef* ref = item->GetRef()) {
        m_lists[0].Remove(*ref);
        m_lists[1].Remove(*ref);
        // The dependents of the removed item see it empty.
        InitIdleRecalc(*ref);
    }
}

void CCCellManager::Revert()
{
    cells::Recalculator::UnregisterAll(*this);
    m_graph->Clear();
    m_lists[0].Empty();
    m_lists[1].Empty();
}

void CCCellManager::Read(CArchive& ar)
{
    // Protection and calculation mode; the password travels with its length checked.
    BYTE version = 0, flags = 0;
    ar >> version >> flags;
    if (version != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    CString password;
    ar >> password;
    m_autoCalc = (flags & 1) ? TRUE : FALSE;
    m_protected = (flags & 2) ? TRUE : FALSE;
    m_password.assign(password.GetString(), size_t(password.GetLength()));
}

void CCCellManager::Write(CArchive& ar) const
{
    ar << BYTE(1) << BYTE((m_autoCalc ? 1 : 0) | (m_protected ? 2 : 0));
    ar << CString(m_password.c_str());
}

namespace {

// A dependent's key: this manager's cell or name, or another manager's through a 3-D reference.
bool DependentKey(const CCRef& dependent, DWORD own, cells::DepKey& out)
{
    uint32_t k;
    if (dependent.GetType() == RK_3D) {
        const auto& r = static_cast<const CCRef3D&>(dependent);
        if (!r.GetRef() || !cells::Recalculator::RefKey(*r.GetRef(), k))
            return false;
        out = cells::MakeKey(r.GetSheetId(), k);
        return true;
    }
    if (!cells::Recalculator::RefKey(dependent, k))
        return false;
    out = cells::MakeKey(own, k);
    return true;
}

} // namespace

void CCCellManager::RegisterDependent(const CCRef& ref, const CCRef& dependent)
{
    uint32_t a;
    cells::DepKey b;
    if (cells::Recalculator::RefKey(ref, a) && DependentKey(dependent, m_id, b))
        m_graph->AddCellDep(a, b);
}

void CCCellManager::UnRegisterDependent(const CCRef& ref, const CCRef& dependent)
{
    uint32_t a;
    cells::DepKey b;
    if (cells::Recalculator::RefKey(ref, a) && DependentKey(dependent, m_id, b))
        m_graph->RemoveCellDep(a, b);
}

BOOL CCCellManager::MoveFormula(const CCRef* ref, const CCRef& from, const CCRef& to)
{
    CCItem* item = GetItemForRef(ref);
    if (!item)
        return FALSE;
    item->UpdateDependent(*ctx(), from, to);
    return TRUE;
}

std::vector<std::unique_ptr<CCRef>> CCCellManager::LoadDependencies(const CCRef* ref)
{
    std::vector<cells::DepKey> keys;
    auto add = [&](const cells::DepGraph::DepList* deps) {
        if (deps)
            keys.insert(keys.end(), deps->begin(), deps->end());
    };
    std::vector<uint32_t> ranges;
    auto atPosition = [&](int col, int row) {
        add(m_graph->CellDependents(cells::PosKey(col, row)));
        m_graph->RangesAt(col, row, ranges);
        for (uint32_t id : ranges)
            add(m_graph->RangeDependents(id));
    };
    uint32_t key = 0;
    if (ref && ref->GetType() == RK_REGION) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        // As a region's change is recalculated: through the cells it holds.
        EnumCells(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2), [&](CCCell*, int col, int row) {
            atPosition(col, row);
            return true;
        });
    } else if (ref && cells::Recalculator::RefKey(*ref, key)) {
        if (cells::IsPosKey(key))
            atPosition(int(key >> 16), int(key & 0xFFFF));
        else
            add(m_graph->CellDependents(key));
    }
    std::vector<std::unique_ptr<CCRef>> out;
    std::unordered_set<cells::DepKey> seen;
    for (cells::DepKey d : keys) {
        if (!seen.insert(d).second)
            continue;
        const uint32_t k = cells::KeyCell(d);
        std::unique_ptr<CCRef> own = cells::IsPosKey(k) ? std::unique_ptr<CCRef>(new CCRCRef(BYTE(k >> 16), WORD(k & 0xFFFF)))
                                                        : std::unique_ptr<CCRef>(new CCNameRef(cells::NameOfId(k)));
        if (cells::KeyManager(d) == m_id)
            out.push_back(std::move(own));
        else
            out.push_back(std::make_unique<CCRef3D>(cells::KeyManager(d), *own));
    }
    return out;
}

SIZE CCCellManager::GetRefSize(const CCRef* ref)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ref || (ref->GetType() != RK_CELL && ref->GetType() != RK_REGION) || !ref->GetRect(c1, r1, c2, r2))
        return SIZE{0, 0};
    return SIZE{std::abs(c2 - c1) + 1, std::abs(r2 - r1) + 1};
}

BOOL CCCellManager::RefSize(const CCRef* ref, SIZE& size)
{
    size = GetRefSize(ref);
    if (size.cx <= 0 || size.cy <= 0) {
        size = SIZE{0, 0};
        return FALSE;
    }
    return TRUE;
}

void CCCellManager::ProcessDependents(const CCRef* ref, CCRecalcList& list)
{
    if (!ref)
        return;
    // The engine's own registrations only: a sheet's override adds what it knows beside them.
    for (const auto& dep : CCCellManager::LoadDependencies(ref))
        if (list.Find(*dep) < 0)
            list.AddLast(*dep);
}

void CCCellManager::PatchProcessDependents(const CCRef*, CCRecalcList&) {}

void CCCellManager::InitIdleRecalc(CCItem* item, int)
{
    if (!m_loading && item && item->GetRef())
        m_lists[0].Add(*item->GetRef());
}

void CCCellManager::InitIdleRecalc(const CCRef& ref)
{
    if (!m_loading)
        m_lists[0].Add(ref);
}

void CCCellManager::InitFormulaRecalc(CCItem* item)
{
    if (!m_loading && item && item->GetRef())
        m_lists[1].Add(*item->GetRef());
}

int CCCellManager::RecalcCell(const CCRef* ref, CCCell* cell)
{
    if (!cell)
        cell = ref ? GetCell(ref) : nullptr;
    if (!cell || !cell->GetFormula())
        return 0;
    cell->Recalc(*ctx());
    return 1;
}

BOOL CCCellManager::DoIdle(BOOL flag)
{
    if (!flag && !m_autoCalc)
        return FALSE;
    if (GetRecalcCount() == 0)
        return FALSE;
    cells::Recalculator::Run({this}, false);
    return TRUE;
}

BOOL CCCellManager::DoNonIdleCalc()
{
    return DoIdle(TRUE);
}

void CCCellManager::RecalcAll()
{
    cells::Recalculator::Run({this}, true);
}

void CCCellManager::RecalcLoaded(const std::vector<CCCellManager*>& sheets)
{
    if (!sheets.empty())
        cells::Recalculator::Run(sheets, true);
}

CCLoad::~CCLoad()
{
    End();
}

void CCLoad::Add(CCCellManager& sheet)
{
    if (sheet.IsLoading())
        return;
    sheet.SetLoading(true);
    m_sheets.push_back(&sheet);
}

void CCLoad::AddAutomatic(CCWorkbook& book)
{
    for (int i = 0; i < book.GetSheetCount(); ++i)
        if (CCSheet* sheet = book.GetSheet(i); sheet && sheet->IsAutoCalc())
            Add(*sheet);
}

void CCLoad::End()
{
    for (CCCellManager* s : m_sheets)
        s->SetLoading(false);
}

void CCLoad::Finish()
{
    End();
    std::vector<CCCellManager*> automatic;
    for (CCCellManager* s : m_sheets) {
        if (s->IsAutoCalc()) {
            automatic.push_back(s);
            continue;
        }
        int lastCol = 0, lastRow = 0;
        s->GetUsedExtent(lastCol, lastRow);
        s->EnumCells(0, 0, lastCol, lastRow, [s](CCCell* cell, int, int) {
            if (cell->GetFormula())
                s->InitFormulaRecalc(cell);
            return true;
        });
    }
    m_sheets.clear();
    CCCellManager::RecalcLoaded(automatic);
}

void CCCellManager::RecalcDocumentItems(int type)
{
    cells::Recalculator::QueueDocItems(*this, type);
    if (m_autoCalc && GetSessionCount() == 0)
        DoIdle(TRUE);
}

const void* CCCellManager::GetDocumentItem(int type) const
{
    return m_graph->DocDependents(type);
}

void CCCellManager::OnSessionEnd()
{
    if (m_autoCalc)
        DoIdle(TRUE);
}

BOOL CCCellManager::Protect(LPCWSTR password)
{
    m_protected = TRUE;
    m_password = password ? password : u"";
    return TRUE;
}

BOOL CCCellManager::UnProtect(LPCWSTR password)
{
    if (!m_protected)
        return TRUE;
    if (m_password != (password ? password : u""))
        return FALSE;
    m_protected = FALSE;
    m_password.clear();
    return TRUE;
}

BOOL CCCellManager::IsProtLock(CCCell* cell, BOOL)
{
    return IsProtected() && cell && cell->IsLocked();
}

int CCCellManager::DoProtectionDialog(CWnd* parent)
{
    CCProtectDialog dlg(parent, IsProtected() ? CCProtectDialog::Unprotect : CCProtectDialog::Protect);
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    std::u16string pw = dlg.GetPasswordText();
    if (IsProtected())
        return UnProtect(pw.c_str()) ? IDOK : IDCANCEL;
    return Protect(pw.c_str()) ? IDOK : IDCANCEL;
}

// ---- document items ----

BOOL CCCellManager::GetDocumentCreateDate(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentEditTime(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentPrintDate(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentSaveDate(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentAuthor(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentComments(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentFileName(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentFileSize(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentKeywords(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentNumChars(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentNumPages(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentNumWords(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentSubject(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentTitle(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentRevNum(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentPage(CCCellValue&, const CCRef*) { return FALSE; }
BOOL CCCellManager::GetDocumentMergeRec(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentMergeCount(CCCellValue&) { return FALSE; }
BOOL CCCellManager::GetDocumentName(CCCellValue&) { return FALSE; }

namespace {

// The rectangle of a reference, a name's when it has exactly one area: a name of several
// areas has no one column or row (the caller answers #VALUE!, as for any single-area use).
bool OneAreaRect(CCCellManager& mgr, const CCRef* ref, int& c1, int& r1, int& c2, int& r2)
{
    if (ref && ref->GetType() == RK_NAME) {
        auto areas = mgr.ResolveNameAreas(static_cast<const CCNameRef*>(ref)->GetName().view());
        return areas.size() == 1 && AreaRect(*areas.front(), c1, r1, c2, r2);
    }
    return ref && ref->GetRect(c1, r1, c2, r2);
}

} // namespace

BOOL CCCellManager::GetDocumentColumn(CCCellValue& out, const CCRef* ref)
{
    int c1, r1, c2, r2;
    if (!OneAreaRect(*this, ref, c1, r1, c2, r2))
        return FALSE;
    out.Set(double(c1 + 1));
    return TRUE;
}

BOOL CCCellManager::GetDocumentRow(CCCellValue& out, const CCRef* ref)
{
    int c1, r1, c2, r2;
    if (!OneAreaRect(*this, ref, c1, r1, c2, r2))
        return FALSE;
    out.Set(double(r1 + 1));
    return TRUE;
}

BOOL CCCellManager::GetDocumentValue(int type, CCCellValue& out, const CCRef* ref)
{
    switch (type) {
    case DRT_CREATEDATE: return GetDocumentCreateDate(out);
    case DRT_EDITTIME: return GetDocumentEditTime(out);
    case DRT_PRINTDATE: return GetDocumentPrintDate(out);
    case DRT_SAVEDATE: return GetDocumentSaveDate(out);
    case DRT_AUTHOR: return GetDocumentAuthor(out);
    case DRT_COMMENTS: return GetDocumentComments(out);
    case DRT_FILENAME: return GetDocumentFileName(out);
    case DRT_FILESIZE: return GetDocumentFileSize(out);
    case DRT_KEYWORDS: return GetDocumentKeywords(out);
    case DRT_NUMCHARS: return GetDocumentNumChars(out);
    case DRT_NUMPAGES: return GetDocumentNumPages(out);
    case DRT_NUMWORDS: return GetDocumentNumWords(out);
    case DRT_SUBJECT: return GetDocumentSubject(out);
    case DRT_TITLE: return GetDocumentTitle(out);
    case DRT_REVNUM: return GetDocumentRevNum(out);
    case DRT_PAGE: return GetDocumentPage(out, ref);
    case DRT_MERGEREC: return GetDocumentMergeRec(out);
    case DRT_MERGECOUNT: return GetDocumentMergeCount(out);
    case DRT_COLUMN: return GetDocumentColumn(out, ref);
    case DRT_ROW: return GetDocumentRow(out, ref);
    case DRT_NAME: return GetDocumentName(out);
    default: return FALSE;
    }
}
