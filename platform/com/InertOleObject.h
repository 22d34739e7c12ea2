// The shared part of OLE objects that run nothing (a link that is never followed, a static
// picture): reference count, client site, user class and type, extent, and no advise
// connections. A derived object gives its verbs, updates, storage and drawing.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleIdl.h"

#include <atomic>

namespace qvcom {

// The three interfaces share one count, one site and one dirty flag. Each is a separate base with
// its own address, so QueryInterface must hand out the pointer of the right base.
class InertOleObject : public IOleObject, public IPersistStorage, public IViewObject2 {
public:
    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // IUnknown is answered with the IOleObject base, so a client comparing IUnknown pointers
        // sees one object.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IPersistStorage || riid == IID_IPersist)
            *ppv = static_cast<IPersistStorage*>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2)
            *ppv = static_cast<IViewObject2*>(this);
        else if (!(*ppv = OtherInterface(riid)))
            return E_NOINTERFACE;
        // Counts the reference for every branch above, so OtherInterface must return its pointer
        // without adding one.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_refs is gone after the delete.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // ---- IOleObject ----
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        // The new site is referenced before the old one is released. Setting the same site again
        // would otherwise risk dropping its last reference.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_site;
        // The caller gets its own reference to release; with no site set the result is null and
        // S_OK.
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override
    {
        // The output is cleared even though the call fails, so the caller is not left with a stray
        // pointer.
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override
    {
        if (out)
            *out = nullptr;
        return OLEOBJ_E_NOVERBS;
    }
    STDMETHODIMP GetUserClassID(CLSID* out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_class;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The text comes from the registration of the class the user sees, in the form asked for.
        return OleRegGetUserType(m_class, form, out);
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_INVALIDARG;
        // The extent starts at zero, so OLE_E_BLANK is the answer until the derived object has set
        // both sides to positive values. Other aspects have no extent.
        if (aspect != DVASPECT_CONTENT || m_extent.cx <= 0 || m_extent.cy <= 0)
            return OLE_E_BLANK;
        *size = m_extent;
        return S_OK;
    }
    // Nothing ever changes on its own, so there is nothing to tell.
    STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override
    {
        if (connection)
            *connection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override
    {
        if (out)
            *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

    // ---- IPersistStorage (the derived object loads and saves) ----
    STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP SaveCompleted(IStorage*) override
    {
        m_dirty = false;
        return S_OK;
    }
    // No storage is kept in this class, so there is none to let go.
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

    // ---- IViewObject2 (the derived object draws) ----
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void** out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD* out) override
    {
        if (out)
            *out = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** out) override
    {
        if (out)
            *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    // The IViewObject2 form of the same question; lindex and target device make no difference
    // here.
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) override { return GetExtent(aspect, size); }

protected:
    explicit InertOleObject(const CLSID& userClass = CLSID{}) : m_class(userClass) {}
    // Protected, so outside code cannot delete the object and must go through Release.
    virtual ~InertOleObject()
    {
        if (m_site)
            m_site->Release();
    }
    // A further interface of the derived object, or null.
    virtual void* OtherInterface(REFIID) { return nullptr; }

    // Starts at 1: the creator owns the first reference and must release it.
    std::atomic<ULONG> m_refs{1};
    CLSID m_class; // the class the user sees
    SIZEL m_extent{};
    // Holds a reference while set, released on replacement or in the destructor.
    IOleClientSite* m_site = nullptr;
    bool m_dirty = true;
};

} // namespace qvcom
