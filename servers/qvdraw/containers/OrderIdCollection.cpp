/*
 * Keeps drawings in z-order and finds them by id. m_order lists the ids from bottom to top, and
 * m_entries maps each id to its position and a counted drawing. Each change of order ends in
 * Renumber, which brings the stored positions back in line. Ids are the keys, so a drawing's id
 * must not change while it is held.
 */
#include "servers/qvdraw/containers/OrderIdCollection.h"

namespace qvdraw {

TOrderIdCollection::~TOrderIdCollection() { Clear(); }

LONG_PTR TOrderIdCollection::IdOf(IDrawing* d)
{
    LONG_PTR id = 0;
    d->GetId(&id);
    return id;
}

void TOrderIdCollection::Renumber()
{
    for (size_t i = 0; i < m_order.size(); ++i)
        m_entries[m_order[i]].position = LONG(i);
}

// Refuses an id already present with -1 and takes no reference then; otherwise clamps the position
// and returns the new count.
LONG TOrderIdCollection::InsertAt(LONG position, IDrawing* drawing)
{
    const LONG_PTR id = IdOf(drawing);
    if (m_entries.count(id))
        return -1;
    drawing->AddRef();
    const LONG n = LONG(m_order.size());
    position = position < 0 ? 0 : position > n ? n : position;
    m_order.insert(m_order.begin() + position, id);
    m_entries[id] = {position, drawing};
    Renumber();
    return LONG(m_order.size());
}

LONG TOrderIdCollection::Add(IDrawing* drawing) { return InsertAt(LONG(m_order.size()), drawing); }

LONG TOrderIdCollection::Remove(IDrawing* drawing)
{
    auto it = m_entries.find(IdOf(drawing));
    if (it == m_entries.end())
        return -1;
    // The pointer is saved because erasing the entry destroys it, and the release comes last, when
    // both containers agree again.
    IDrawing* held = it->second.drawing;
    m_order.erase(m_order.begin() + it->second.position);
    m_entries.erase(it);
    Renumber();
    held->Release();
    return 0;
}

void TOrderIdCollection::Clear()
{
    std::map<LONG_PTR, Entry> entries;
    // Emptied before the releases, so a drawing that calls back while being destroyed finds an
    // empty collection.
    entries.swap(m_entries);
    m_order.clear();
    for (auto& [id, e] : entries)
        e.drawing->Release();
}

IDrawing* TOrderIdCollection::GetAt(LONG position) const
{
    // The unsigned cast also rejects negative positions.
    if (ULONG(position) >= m_order.size())
        return nullptr;
    IDrawing* d = m_entries.at(m_order[size_t(position)]).drawing;
    d->AddRef();
    return d;
}

IDrawing* TOrderIdCollection::GetById(LONG_PTR id) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return nullptr;
    it->second.drawing->AddRef();
    return it->second.drawing;
}

LONG TOrderIdCollection::IndexOfId(LONG_PTR id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? -1 : it->second.position;
}

LONG TOrderIdCollection::IndexOf(IDrawing* drawing) const { return IndexOfId(IdOf(drawing)); }

bool TOrderIdCollection::SwapPositions(LONG i, LONG j)
{
    if (ULONG(i) >= m_order.size() || ULONG(j) >= m_order.size())
        return false;
    std::swap(m_order[size_t(i)], m_order[size_t(j)]);
    Renumber();
    return true;
}

// The target counts after the removal, so it is the final index: moving 0 to 2 turns A, B, C into
// B, C, A.
void TOrderIdCollection::Move(LONG from, LONG to)
{
    const LONG n = LONG(m_order.size());
    if (from < 0 || from >= n)
        return;
    to = to < 0 ? 0 : to >= n ? n - 1 : to;
    const LONG_PTR id = m_order[size_t(from)];
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, id);
    Renumber();
}

} // namespace qvdraw
