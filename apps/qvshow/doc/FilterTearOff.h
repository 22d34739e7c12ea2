// The small COM objects the model hands the PowerPoint filter: each answers one of the filter's
// interfaces over a model object it keeps alive (one external reference) for its own life, and
// turns every C++ exception into a failure code, so none crosses the filter's calls.
#pragma once

#include "platform/com/Unknwn.h"
#include "platform/mfc/Exceptions.h"

#include <new>

namespace qvshow::filterhost {

// E_OUTOFMEMORY for a failed allocation, E_FAIL for any other exception.
template <class F>
HRESULT Guarded(F&& body) noexcept
{
    try {
        return body();
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

template <class Owner, class Interface>
class TearOff : public Interface {
public:
    explicit TearOff(Owner* owner) : m_owner(owner) { m_owner->ExternalAddRef(); }
    TearOff(const TearOff&) = delete;
    TearOff& operator=(const TearOff&) = delete;
    virtual ~TearOff() { m_owner->ExternalRelease(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == qvcom::uuid_of<Interface>()) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    Owner* m_owner;

private:
    ULONG m_refs = 1;
};

} // namespace qvshow::filterhost
