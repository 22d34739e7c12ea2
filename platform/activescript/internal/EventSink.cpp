/*
 * Turns events fired by a COM object into calls of script procedures. Connect goes from the
 * class's type information to its source interface, from that interface's IID to a connection
 * point, and registers the sink there. From then on the object calls Invoke with a DISPID, which
 * the held type information turns back into an event name. The engine pointer carries no
 * reference, so Disconnect has to run before the engine goes away.
 */
#include "platform/activescript/internal/EventSink.h"

#include "platform/activescript/internal/EngineBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"

namespace qvscript {
namespace {

// The default source interface of a class (else its first source interface): its type
// information (one reference for the caller) and its IID; null when it has none.
ITypeInfo* SourceOf(ITypeInfo* classInfo, IID& iid)
{
    TYPEATTR* attr = nullptr;
    if (!classInfo || FAILED(classInfo->GetTypeAttr(&attr)) || !attr)
        return nullptr;
    // Both fields are copied out because the TYPEATTR may not be read after ReleaseTypeAttr.
    const bool coclass = attr->typekind == TKIND_COCLASS;
    const UINT count = attr->cImplTypes;
    classInfo->ReleaseTypeAttr(attr);
    if (!coclass)
        return nullptr;
    // The first unrestricted source interface is the fallback and a default one ends the search:
    // with a plain source at 0 and a default source at 1 the result is 1, with two plain sources
    // it is 0.
    int chosen = -1;
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        if (FAILED(classInfo->GetImplTypeFlags(i, &flags)) || !(flags & IMPLTYPEFLAG_FSOURCE) ||
            (flags & IMPLTYPEFLAG_FRESTRICTED))
            continue;
        if (flags & IMPLTYPEFLAG_FDEFAULT) {
            chosen = int(i);
            break;
        }
        if (chosen < 0)
            chosen = int(i);
    }
    HREFTYPE ref = 0;
    ITypeInfo* source = nullptr;
    if (chosen < 0 || FAILED(classInfo->GetRefTypeOfImplType(UINT(chosen), &ref)) ||
        FAILED(classInfo->GetRefTypeInfo(ref, &source)) || !source)
        return nullptr;
    if (FAILED(source->GetTypeAttr(&attr)) || !attr) {
        source->Release();
        return nullptr;
    }
    iid = attr->guid;
    source->ReleaseTypeAttr(attr);
    return source;
}

} // namespace

EventSink::EventSink(EngineBase* engine, std::u16string item, ITypeInfo* source, const IID& iid)
    : m_engine(engine), m_item(std::move(item)), m_source(source), m_iid(iid)
{
}

EventSink::~EventSink()
{
    if (m_source)
        m_source->Release();
}

EventSink* EventSink::Connect(EngineBase* engine, const std::u16string& item, IUnknown* object, ITypeInfo* classInfo)
{
    if (!engine || !object)
        return nullptr;
    // The class information comes from the site, else from the object itself.
    ITypeInfo* info = classInfo;
    // The extra reference lets the one Release further down serve both the site's information and
    // the object's own.
    if (info) {
        info->AddRef();
    } else {
        IProvideClassInfo* provider = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))) && provider) {
            if (FAILED(provider->GetClassInfo(&info)))
                info = nullptr;
            provider->Release();
        }
    }
    IID iid{};
    ITypeInfo* source = SourceOf(info, iid);
    if (info)
        info->Release();
    if (!source)
        return nullptr;
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
        container) {
        if (FAILED(container->FindConnectionPoint(iid, &point)))
            point = nullptr;
        container->Release();
    }
    // The sink takes over the reference on source. It is made even without a connection point, so
    // the failure path below frees source through the sink's destructor.
    auto* sink = new EventSink(engine, item, source, iid);
    if (!point || FAILED(point->Advise(static_cast<IDispatch*>(sink), &sink->m_cookie))) {
        if (point)
            point->Release();
        // Should the object have kept the sink although Advise failed, its events now find no
        // engine.
        sink->m_engine = nullptr;
        sink->Release();
        return nullptr;
    }
    sink->m_point = point;
    return sink;
}

void EventSink::Disconnect()
{
    // Cleared first, so an event fired during Unadvise is ignored.
    m_engine = nullptr;
    if (IConnectionPoint* point = m_point) {
        // Emptied before the call out, so a nested or repeated Disconnect finds nothing left to
        // do. The sink itself lives on until its last reference is released.
        m_point = nullptr;
        point->Unadvise(m_cookie);
        point->Release();
    }
}

STDMETHODIMP EventSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // A connection point asks the sink for the event interface itself, so that IID gets the
    // IDispatch pointer too.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) EventSink::Release()
{
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP EventSink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    return m_source->GetIDsOfNames(names, count, ids);
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* ei,
                               UINT* argErr)
{
    if (argErr)
        *argErr = 0;
    if (result)
        VariantInit(result);
    if (!m_engine)
        return S_OK; // the engine has let go of the object: the event goes unheard
    BSTR name = nullptr;
    UINT found = 0;
    // With room for one name, GetNames gives the member's name and leaves out its parameters.
    if (FAILED(m_source->GetNames(id, &name, 1, &found)) || found == 0 || !name) {
        SysFreeString(name);
        return DISP_E_MEMBERNOTFOUND;
    }
    // Item "Button" and event "Click" give "Button_Click".
    std::u16string procedure = m_item + u"_" + std::u16string(name, SysStringLen(name));
    SysFreeString(name);
    // The engine may close while the handler runs (the handler may end the script).
    AddRef();
    HRESULT hr = m_engine->RunEventHandler(procedure, params, result, ei);
    Release();
    return hr;
}

} // namespace qvscript
