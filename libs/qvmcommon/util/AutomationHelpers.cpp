/*
 * Finds the IDispatch behind an OLE item, and converts VARIANT and BSTR values. The lookups return
 * null on failure and otherwise a reference the caller must release. The two Variant functions
 * allocate a VARIANT that points into the source, so the source has to outlive its use and the
 * caller deletes the result.
 */
#include "libs/qvmcommon/util/AutomationHelpers.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/OleClientItem.h"

namespace {
constexpr IID kIID_IOleLink = qvcom::ParseGuidLiteral("0000011D-0000-0000-C000-000000000046");
constexpr IID kIID_IProvideMultipleClassInfo = qvcom::ParseGuidLiteral("A7ABA9C1-8983-11CF-8F20-00805F2CD064");

// IOleLink's GetBoundSource, the slot after its ten methods before it.
struct OleLinkSlots : IUnknown {
    // GetBoundSource is called by its position in the vtable, so removing or moving a slot here
    // would call a different method.
    virtual HRESULT STDMETHODCALLTYPE SetUpdateOptions(DWORD) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUpdateOptions(DWORD*) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSourceMoniker(IUnknown*, REFCLSID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourceMoniker(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSourceDisplayName(LPCOLESTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourceDisplayName(LPOLESTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindToSource(DWORD, IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindIfRunning() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundSource(IUnknown**) = 0;
};
} // namespace

IDispatch* GetIDispatchFromClientItemUnknown(IUnknown* pUnknown)
{
    if (!pUnknown)
        return nullptr;
    // source carries one reference of its own throughout: on the given object or, for a link, on
    // the bound object in its place. A link with no bound source gives null, not the link's own
    // dispatch.
    IUnknown* source = pUnknown;
    source->AddRef();
    OleLinkSlots* link = nullptr;
    if (SUCCEEDED(pUnknown->QueryInterface(kIID_IOleLink, reinterpret_cast<void**>(&link))) && link) {
        IUnknown* bound = nullptr;
        HRESULT hr = link->GetBoundSource(&bound);
        link->Release();
        source->Release();
        if (FAILED(hr) || !bound)
            return nullptr;
        source = bound;
    }
    IDispatch* disp = nullptr;
    if (FAILED(source->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        disp = nullptr;
    source->Release();
    return disp;
}

IDispatch* GetIDispatchFromClientItem(COleClientItem* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    pItem->Run();
    return GetIDispatchFromClientItemUnknown(pItem->GetOleObject());
}

IDispatch* GetIDispatchFromSECATopLevelItemDispatch(IDispatch* pItem)
{
    if (!pItem)
        return nullptr;
    IUnknown* info = nullptr;
    if (FAILED(pItem->QueryInterface(kIID_IProvideMultipleClassInfo, reinterpret_cast<void**>(&info))) || !info)
        return nullptr;
    IDispatch* disp = nullptr;
    if (FAILED(info->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        disp = nullptr;
    info->Release();
    return disp;
}

VARIANT* Variant2VariantRef(VARIANT& source)
{
    VARTYPE vt = source.vt;
    // A VT_I4 source is accepted and becomes VT_I4 | VT_BYREF; VT_EMPTY and arrays give null.
    bool accepted = (vt >= VT_I2 && vt <= VT_BOOL) || vt == VT_UNKNOWN || vt == VT_UI1 || vt == VT_VARIANT;
    if (!accepted)
        return nullptr;
    auto* ref = new VARIANT{};
    ref->vt = VARTYPE(vt | VT_BYREF);
    // The value members of a VARIANT share one address, so that of llVal fits the other accepted
    // types.
    if (vt == VT_VARIANT)
        ref->pvarVal = &source;
    else
        ref->byref = &source.llVal;
    return ref;
}

// Points at the whole VARIANT whatever its type, so types that Variant2VariantRef refuses pass
// too.
VARIANT* Variant2VariantRef2(VARIANT& source)
{
    auto* ref = new VARIANT{};
    ref->vt = VT_BYREF | VT_VARIANT;
    ref->pvarVal = &source;
    return ref;
}

// The length comes from the BSTR itself, so embedded null characters are copied too. A null BSTR
// counts as an empty string, while a null pBstr leaves out unchanged. The BSTR is freed and the
// caller's pointer cleared, so it can't be used again by mistake.
void MoveBstrToString(BSTR* pBstr, CString& out)
{
    if (!pBstr)
        return;
    if (*pBstr)
        out = CString(*pBstr, int(SysStringLen(*pBstr)));
    else
        out.Empty();
    SysFreeString(*pBstr);
    *pBstr = nullptr;
}
