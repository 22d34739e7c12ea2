// The members of a container drawing, by drawing id and by stacking position (0 the bottom); the
// collection holds one reference on each.
#pragma once

#include "servers/qvdraw/public/Drawings.h"

#include <map>
#include <vector>

namespace qvdraw {

class TOrderIdCollection {
public:
    TOrderIdCollection() = default;
    TOrderIdCollection(const TOrderIdCollection&) = delete;
    TOrderIdCollection& operator=(const TOrderIdCollection&) = delete;
    virtual ~TOrderIdCollection();
    // New count, or -1 (nothing taken) when the drawing's id is already a member's. A position
    // below 0 counts as 0.
    virtual LONG InsertAt(LONG position, IDrawing* drawing);
    virtual LONG Add(IDrawing* drawing);
    // 0, or -1 when the drawing's id is not a member's.
    virtual LONG Remove(IDrawing* drawing);
    virtual void Clear();
    virtual bool IsEmpty() const { return m_order.empty(); }
    virtual LONG Count() const { return LONG(m_order.size()); }
    // New references, or null.
    virtual IDrawing* GetAt(LONG position) const;
    virtual IDrawing* GetById(LONG_PTR id) const;
    virtual LONG IndexOfId(LONG_PTR id) const;
    virtual LONG IndexOf(IDrawing* drawing) const;
    virtual bool SwapPositions(LONG i, LONG j);
    // Moves the member at `from` to `to`, the others keeping their order.
    void Move(LONG from, LONG to);

private:
    static LONG_PTR IdOf(IDrawing* d);
    void Renumber();
    struct Entry {
        LONG position;
        IDrawing* drawing;
    };
    std::map<LONG_PTR, Entry> m_entries;
    std::vector<LONG_PTR> m_order;
};

} // namespace qvdraw
