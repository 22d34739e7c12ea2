/*
 * Counts what keeps the module in use and supplies the factory that makes its objects. The count
 * is atomic and changed by ModuleLock and ModuleUnlock, which LockServer calls too. CreateInstance
 * hands its arguments unchanged to the stored creator, so checking ppv and refusing aggregation
 * are the creator's part.
 */
#include "servers/pptconv/com/Module.h"

#include "platform/com/ObjIdl.h"

#include <atomic>
#include <new>

namespace pptconv {

namespace {

std::atomic<LONG> g_locks{0};

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(Creator create) : m_create(create) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count goes into a local because m_refs is gone after delete this.
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        return m_create(outer, riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        fLock ? ModuleLock() : ModuleUnlock();
        return S_OK;
    }

private:
    // Starts at 1 for the caller of NewClassFactory, who must release it.
    std::atomic<ULONG> m_refs{1};
    Creator m_create;
};

} // namespace

void ModuleLock() noexcept { ++g_locks; }
void ModuleUnlock() noexcept { --g_locks; }
LONG ModuleLockCount() noexcept { return g_locks.load(); }

IClassFactory* NewClassFactory(Creator create) { return new (std::nothrow) ClassFactory(create); }

} // namespace pptconv
