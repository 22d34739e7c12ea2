// ATL's object and module templates, as far as the in-process servers use them:
// CComObjectRootEx with its COM map, CComObject, CComCoClass with a class factory, and
// CComModule with its object map, class objects, lock count and class registration.
//
// A server module:
//   class CFoo : public CComObjectRootEx<CComSingleThreadModel>,
//                public CComCoClass<CFoo, &CLSID_Foo>, public IFoo {
//   public:
//       DECLARE_REGISTRY(CFoo, u"Qv.Foo.1", u"Qv.Foo", u"Foo object", THREADFLAGS_APARTMENT)
//       BEGIN_COM_MAP(CFoo)
//           COM_INTERFACE_ENTRY(IFoo)
//       END_COM_MAP()
//   };
//   CComModule _Module;
//   BEGIN_OBJECT_MAP(ObjectMap) OBJECT_ENTRY(CLSID_Foo, CFoo) END_OBJECT_MAP()
// with _Module.Init(ObjectMap) on load and the Dll* exports calling the module.
#pragma once

#include "platform/atl/AtlBase.h"

#include <atomic>
#include <new>

#define THREADFLAGS_APARTMENT 0x1
#define THREADFLAGS_BOTH 0x2

namespace ATL {

class CComSingleThreadModel {
public:
    static ULONG Increment(ULONG* p) noexcept { return ++*p; }
    static ULONG Decrement(ULONG* p) noexcept { return --*p; }
};

class CComMultiThreadModel {
public:
    static ULONG Increment(ULONG* p) noexcept { return __atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL); }
    static ULONG Decrement(ULONG* p) noexcept { return __atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL); }
};

typedef CComSingleThreadModel CComObjectThreadModel;

// The module of the process or server: its lock count decides DllCanUnloadNow.
class CAtlModule {
public:
    CAtlModule() noexcept;
    virtual ~CAtlModule();
    virtual LONG Lock() noexcept { return ++m_nLockCnt; }
    virtual LONG Unlock() noexcept { return --m_nLockCnt; }
    virtual LONG GetLockCount() noexcept { return m_nLockCnt; }

protected:
    std::atomic<LONG> m_nLockCnt{0};
};

// The module of this process's servers (the last one constructed).
extern CAtlModule* _pAtlModule;

typedef HRESULT(WINAPI* _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);
typedef HRESULT(WINAPI* _ATL_REGISTRYFUNC)(BOOL bRegister);

struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    _ATL_REGISTRYFUNC pfnUpdateRegistry;
    _ATL_CREATORFUNC pfnGetClassObject; // creates the class factory
    _ATL_CREATORFUNC pfnCreateInstance; // creates an instance
    IUnknown* pCF;                      // the class factory once made
};

class CComModule : public CAtlModule {
public:
    ~CComModule() override;
    // `map` ends with an entry whose pclsid is NULL.
    HRESULT Init(_ATL_OBJMAP_ENTRY* map, HINSTANCE hInstance = nullptr, const GUID* plibid = nullptr);
    void Term();
    // CLASS_E_CLASSNOTAVAILABLE for a class not in the map.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    // Every class of the map, or only *pCLSID.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
    HRESULT UnregisterServer(BOOL bUnRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
    // The standard keys of an in-process class: CLSID\{…} with its InprocServer32 (this
    // module's file), ProgID and VersionIndependentProgID, and the ProgIDs' CLSID and CurVer.
    HRESULT UpdateRegistryClass(const CLSID& clsid, LPCOLESTR lpszProgID, LPCOLESTR lpszVerIndProgID,
                                LPCOLESTR lpszDescription, DWORD dwFlags, BOOL bRegister);
    // The file of the module that holds the object map.
    std::u16string ModuleFileName() const;
    HRESULT DllCanUnloadNow() { return GetLockCount() == 0 ? S_OK : S_FALSE; }

    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    GUID m_libid{};
};

// ---- reference counting and the COM map ----

template <class ThreadModel>
class CComObjectRootEx {
public:
    typedef ThreadModel _ThreadModel;
    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetVoid(void*) {}
    void InternalFinalConstructAddRef() {}
    void InternalFinalConstructRelease() {}

protected:
    ULONG m_dwRef = 0;
};

typedef CComObjectRootEx<CComSingleThreadModel> CComObjectRoot;

// Answers QueryInterface from the class's COM map; the first entry is the object's IUnknown.
#define BEGIN_COM_MAP(x)                                                 \
public:                                                                  \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject)        \
    {                                                                    \
        if (!ppvObject)                                                  \
            return E_POINTER;                                            \
        *ppvObject = nullptr;                                            \
        bool atlFirstEntry = true;
#define COM_INTERFACE_ENTRY_IID(iidEntry, I)                             \
    if (iid == (iidEntry) || (atlFirstEntry && iid == IID_IUnknown)) {   \
        I* atlEntry = static_cast<I*>(this);                             \
        atlEntry->AddRef();                                              \
        *ppvObject = atlEntry;                                           \
        return S_OK;                                                     \
    }                                                                    \
    atlFirstEntry = false;
#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(qvcom::uuid_of<I>(), I)
#define COM_INTERFACE_ENTRY2(I, Through)                                 \
    if (iid == qvcom::uuid_of<I>() || (atlFirstEntry && iid == IID_IUnknown)) { \
        I* atlEntry = static_cast<I*>(static_cast<Through*>(this));      \
        atlEntry->AddRef();                                              \
        *ppvObject = atlEntry;                                           \
        return S_OK;                                                     \
    }                                                                    \
    atlFirstEntry = false;
#define END_COM_MAP()                                                    \
    (void)atlFirstEntry;                                                 \
    return E_NOINTERFACE;                                                \
    }                                                                    \
    IUnknown* GetUnknown()                                               \
    {                                                                    \
        void* atlUnknown = nullptr;                                      \
        if (SUCCEEDED(_InternalQueryInterface(IID_IUnknown, &atlUnknown))) \
            static_cast<IUnknown*>(atlUnknown)->Release();               \
        return static_cast<IUnknown*>(atlUnknown);                       \
    }                                                                    \
    virtual ULONG STDMETHODCALLTYPE AddRef() override = 0;               \
    virtual ULONG STDMETHODCALLTYPE Release() override = 0;

// The final class of an ATL object: reference counting over Base's COM map; it keeps the
// module locked while it lives.
template <class Base>
class CComObject final : public Base {
public:
    CComObject(void* = nullptr)
    {
        if (_pAtlModule)
            _pAtlModule->Lock();
    }
    ~CComObject()
    {
        this->FinalRelease();
        if (_pAtlModule)
            _pAtlModule->Unlock();
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return this->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0)
            delete this;
        return n;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(pp));
    }
    // A new object with no reference yet (the caller takes the first); E_OUTOFMEMORY, or the
    // error of FinalConstruct.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p)
            return E_OUTOFMEMORY;
        // Guard against a FinalConstruct that hands out and drops a reference.
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// Makes an object of T and asks it for riid.
template <class T>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pv)
            return CLASS_E_NOAGGREGATION;
        T* p = nullptr;
        HRESULT hr = T::CreateInstance(&p);
        if (FAILED(hr))
            return hr;
        p->AddRef();
        hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
};

// The class factory of an object map entry.
class CComClassFactory final : public IClassFactory {
public:
    explicit CComClassFactory(_ATL_CREATORFUNC create) : m_create(create) {}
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
        if (_pAtlModule)
            fLock ? _pAtlModule->Lock() : _pAtlModule->Unlock();
        return S_OK;
    }
    static HRESULT WINAPI CreateFor(_ATL_CREATORFUNC create, REFIID riid, LPVOID* ppv)
    {
        auto* f = new (std::nothrow) CComClassFactory(create);
        if (!f)
            return E_OUTOFMEMORY;
        HRESULT hr = f->QueryInterface(riid, ppv);
        f->Release();
        return hr;
    }

private:
    std::atomic<ULONG> m_refs{1};
    _ATL_CREATORFUNC m_create;
};

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    typedef CComCreator<CComObject<T>> _CreatorClass;
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    template <class Q>
    static HRESULT CreateInstance(Q** pp)
    {
        return T::_CreatorClass::CreateInstance(nullptr, qvcom::uuid_of<Q>(), reinterpret_cast<void**>(pp));
    }
    static HRESULT WINAPI _ClassFactoryCreator(void* pv, REFIID riid, LPVOID* ppv)
    {
        (void)pv;
        // T's own creator: DECLARE_AGGREGATABLE replaces the one above.
        return CComClassFactory::CreateFor(&T::_CreatorClass::CreateInstance, riid, ppv);
    }
};

// An aggregated object: the interfaces of Base delegate their IUnknown to the outer object;
// the aggregate's own IUnknown (handed to the outer object only) counts references and answers
// Base's COM map without delegating.
template <class Base>
class CComContainedObject final : public Base {
public:
    explicit CComContainedObject(IUnknown* outer) : m_outer(outer) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppvObject) override { return m_outer->QueryInterface(iid, ppvObject); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_outer->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_outer->Release(); }
    IUnknown* GetControllingUnknown() const { return m_outer; }

private:
    IUnknown* m_outer;
};

template <class Base>
class CComAggObject final : public IUnknown {
public:
    explicit CComAggObject(IUnknown* outer) : m_contained(outer)
    {
        if (_pAtlModule)
            _pAtlModule->Lock();
    }
    ~CComAggObject()
    {
        m_contained.FinalRelease();
        if (_pAtlModule)
            _pAtlModule->Unlock();
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        if (iid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // The outer object must ask for IUnknown (COM's rule for aggregation).
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!pv || riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        auto* p = new (std::nothrow) CComAggObject<Base>(static_cast<IUnknown*>(pv));
        if (!p)
            return E_OUTOFMEMORY;
        p->AddRef();
        HRESULT hr = p->m_contained.FinalConstruct();
        if (FAILED(hr)) {
            p->Release();
            return hr;
        }
        *ppv = static_cast<IUnknown*>(p);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{0};
    CComContainedObject<Base> m_contained;
};

// Plain creation without an outer object, aggregation with one.
template <class Plain, class Aggregated>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        return pv ? Aggregated::CreateInstance(pv, riid, ppv) : Plain::CreateInstance(pv, riid, ppv);
    }
};

} // namespace ATL

// Classes are not aggregatable unless they say so.
#define DECLARE_AGGREGATABLE(x) \
public:                          \
    typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>, ATL::CComAggObject<x>> _CreatorClass;
#define DECLARE_NOT_AGGREGATABLE(x) \
public:                              \
    typedef ATL::CComCreator<ATL::CComObject<x>> _CreatorClass;

#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }
// The description is text here (Windows takes a string resource id).
#define DECLARE_REGISTRY(class, pid, vpid, description, flags)                                         \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)                                               \
    {                                                                                                  \
        return static_cast<ATL::CComModule*>(ATL::_pAtlModule)                                         \
            ->UpdateRegistryClass(GetObjectCLSID(), pid, vpid, description, flags, bRegister);         \
    }

#define BEGIN_OBJECT_MAP(x) static ATL::_ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class) \
    {&clsid, &class ::UpdateRegistry, &class ::_ClassFactoryCreator, &class ::_CreatorClass::CreateInstance, nullptr},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr} };
