// Reference counting and QueryInterface for this library's own objects: ComImpl<IStream,
// ISequentialStream> answers IUnknown, IStream and ISequentialStream (bases of the primary
// interface only). A new object starts with one reference, owned by its creator.
#pragma once

#include "platform/com/Unknwn.h"

#include <atomic>

namespace qvcom {

template <class Primary, class... Also>
class ComImpl : public Primary {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == uuid_of<Primary>() || ((riid == uuid_of<Also>()) || ...)) {
            *ppv = static_cast<Primary*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    ComImpl() = default;
    virtual ~ComImpl() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

} // namespace qvcom
