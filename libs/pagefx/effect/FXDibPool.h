// The process-wide pool of rendered effect images: effects that look the same at nearly the
// same pixel size borrow one image.
#pragma once

#include "platform/mfc/Geometry.h"

#include <list>
#include <memory>

class CDC;
class CFX;
struct FX_Count;

class CFXDibPool {
public:
    CFXDibPool();
    virtual ~CFXDibPool();
    CFXDibPool(const CFXDibPool&) = delete;
    CFXDibPool& operator=(const CFXDibPool&) = delete;

    // Gives the effect a pooled image for rect on dc, rendering a new entry when none serves it.
    void Acquire(CFX& effect, CDC* dc, CRect rect);
    // Returns the effect's borrowed image; nothing when no entry holds it.
    void Release(CFX& effect);
    int GetCount() const { return int(m_entries.size()); }
    // The borrowers of the entry that holds bits; 0 when none does.
    int BorrowersOf(const void* bits) const;

private:
    std::list<std::unique_ptr<FX_Count>> m_entries;
};
