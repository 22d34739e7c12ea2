// CWRefCount: the shared border and background objects of tables. A new object has count 0
// until its first owner takes a reference; the release that brings it to 0 deletes it.
#pragma once

#include "platform/win/WinDef.h"

#include <atomic>

class CWRefCount {
public:
    CWRefCount(const CWRefCount&) = delete;
    CWRefCount& operator=(const CWRefCount&) = delete;
    virtual ~CWRefCount();

    void AddRef() { m_nRefs.fetch_add(1); }
    // Deletes the object when the count reaches 0.
    void Release();
    LONG GetRefCount() const { return m_nRefs.load(); }

    // Replaces what slot holds by object (references taken and released; same object: nothing).
    template <typename T>
    static void Assign(T*& slot, T* object)
    {
        if (slot == object)
            return;
        if (object)
            object->AddRef();
        if (slot)
            slot->Release();
        slot = object;
    }

protected:
    CWRefCount() = default;

private:
    std::atomic<LONG> m_nRefs{0};
};
