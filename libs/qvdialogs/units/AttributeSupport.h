// A host's attribute lookup by name (units, flags, values) and the dialogs' wrapper of it.
#pragma once

#include "servers/qvdraw/public/Drawings.h"

// What a property-sheet host offers the dialogs beyond IQVAttrSupport.
struct IQVAttrSupport2 : IQVAttrSupport {
    // S_OK when the host has a value of the name; anything else means absent.
    STDMETHOD(HasAttribute)(BSTR name) PURE;
    // S_OK: flag set; another success code: clear; a failure: no usable flag.
    STDMETHOD(GetAttributeFlag)(BSTR name) PURE;
    // A success code with the value copied, or a failure.
    STDMETHOD(GetAttributeValue)(BSTR name, VARIANT* value) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVAttrSupport2, "9C9C42DF-0122-40BB-B605-5D3C2DB704C0");

// Holds one counted reference on a host's IQVAttrSupport2, or nothing. Every query of an
// empty object answers as for an absent attribute.
class CAttributeSupport {
public:
    CAttributeSupport() = default;
    // Queries the object; a null pointer or a failed query leaves this empty.
    explicit CAttributeSupport(IUnknown* host);
    CAttributeSupport(const CAttributeSupport& other);
    CAttributeSupport& operator=(const CAttributeSupport& other);
    ~CAttributeSupport();

    bool empty() const { return m_host == nullptr; }
    bool ready() const { return m_host != nullptr; }
    // The held interface with a reference the caller releases; null when empty.
    IQVAttrSupport2* GetNative() const;

    bool HasValue(LPCWSTR name) const { return impHas(name); }
    // False for an absent attribute; the default only for a present one whose flag can't be read.
    bool QueryFlag(LPCWSTR name, bool def) const { return impQueryFlag(name, def); }
    // S_OK with the VARIANT untouched when empty or absent; else the host's answer.
    HRESULT QueryValue(LPCWSTR name, VARIANT& value) const { return impQueryValue(name, value); }
    // The default unless the host answers a VT_R8 (VT_I4) value.
    double QueryValueF(LPCWSTR name, double def) const { return impQueryValueF(name, def); }
    INT QueryValueI(LPCWSTR name, INT def) const { return impQueryValueI(name, def); }

private:
    bool impHas(LPCWSTR name) const;
    bool impQueryFlag(LPCWSTR name, bool def) const;
    HRESULT impQueryValue(LPCWSTR name, VARIANT& value) const;
    double impQueryValueF(LPCWSTR name, double def) const;
    INT impQueryValueI(LPCWSTR name, INT def) const;

    IQVAttrSupport2* m_host = nullptr;
};
