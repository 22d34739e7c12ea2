// ATL's smart wrappers: CComPtr and CComQIPtr (interface pointers), CComBSTR (an owned BSTR),
// CComVariant (an owned VARIANT).
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <memory>
#include <utility>

// Wraps raw COM resources in value types, so that construction, copying, moving and destruction do
// the reference counting and freeing. In each wrapper copying takes a new reference or makes a new
// copy, moving leaves the source empty, and Attach and Detach pass ownership in or out without
// copying. CComQIPtr builds on CComPtr and differs in how it is filled from other interface types.
// The raw members stay public, so code that writes to them directly takes over these ownership
// rules. ATLASSERT never evaluates its argument, so an expression in it must not have needed side
// effects.
#define ATLASSERT(expr) ((void)0)

namespace ATL {

// Holds one reference to an interface; the raw pointer is `p`.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    // Adds a reference of its own, so the caller still owns the one it had. A pointer whose
    // reference should be handed over goes through Attach instead.
    CComPtr(T* lp) noexcept : p(lp)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr()
    {
        if (p)
            p->Release();
    }
    CComPtr& operator=(T* lp) noexcept
    {
        // The new object is referenced and stored before the old one is released: the old object
        // may hold the last reference to the new one, and its Release may run code that looks at
        // this pointer. Assigning the same pointer changes nothing.
        if (lp != p) {
            if (lp)
                lp->AddRef();
            T* old = p;
            p = lp;
            if (old)
                old->Release();
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        // Plain &other would call the overloaded operator& and yield a T**, so std::addressof is
        // needed for the identity test.
        if (this != std::addressof(other)) {
            Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }

    operator T*() const noexcept { return p; }
    T& operator*() const { return *p; }
    T* operator->() const noexcept { return p; }
    // The address for an out parameter; the pointer must be empty.
    T** operator&() noexcept { return &p; }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator==(T* other) const noexcept { return p == other; }

    void Release() noexcept
    {
        // The member is cleared first, so code run by the final Release already sees an empty
        // pointer and cannot release it twice.
        T* old = p;
        if (old) {
            p = nullptr;
            old->Release();
        }
    }
    // Takes over the caller's reference without an AddRef; the caller must not release it
    // afterwards.
    void Attach(T* p2) noexcept
    {
        if (p)
            p->Release();
        p = p2;
    }
    // Hands the held reference to the caller, who must release it; the destructor then finds
    // nothing to do.
    T* Detach() noexcept
    {
        T* old = p;
        p = nullptr;
        return old;
    }
    // The copy carries its own reference. An empty pointer is copied as null and still returns
    // S_OK.
    HRESULT CopyTo(T** ppT) noexcept
    {
        if (!ppT)
            return E_POINTER;
        *ppT = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    // The interface ID comes from the type of pp, so the two cannot disagree. With nothing held it
    // returns E_POINTER and leaves *pp untouched.
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept
    {
        if (!p)
            return E_POINTER;
        return p->QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(pp));
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        // The call below writes straight into p, so a pointer still held there would lose its
        // reference.
        Release();
        return ::CoCreateInstance(rclsid, outer, context, qvcom::uuid_of<T>(), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        CLSID clsid;
        // An unknown ProgID returns here, before the other overload releases anything, so the
        // object held so far is kept.
        HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, context);
    }
    // True when both point to the same object (compared through IUnknown).
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        if (!p && !other)
            return true;
        if (!p || !other)
            return false;
        // COM promises one fixed IUnknown pointer per object, while its other interface pointers
        // may differ in address. The local pointers release the references these queries add.
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        return a.p == b.p;
    }

    T* p = nullptr;
};

// A CComPtr filled by QueryInterface from any interface pointer; empty when the object does
// not have the interface.
template <class T, const IID* piid = nullptr>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    // A pointer already of type T is only referenced; QueryInterface is used for IUnknown and for
    // other CComPtr types.
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
    CComQIPtr(IUnknown* lp) noexcept { Query(lp); }
    template <class U>
    CComQIPtr(const CComPtr<U>& other) noexcept
    {
        Query(other.p);
    }
    CComQIPtr& operator=(T* lp) noexcept
    {
        CComPtr<T>::operator=(lp);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& other) noexcept
    {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    CComQIPtr& operator=(IUnknown* lp) noexcept
    {
        // The query fills a temporary, and after the swap its destructor releases the old pointer.
        // If the interface is not supported, this pointer ends up empty rather than keeping its
        // old value.
        CComQIPtr tmp(lp);
        std::swap(this->p, tmp.p);
        return *this;
    }

private:
    void Query(IUnknown* lp) noexcept
    {
        // QueryInterface already adds the reference that this object will release, so no AddRef
        // follows. It overwrites p, which must be empty here.
        if (lp)
            lp->QueryInterface(Iid(), reinterpret_cast<void**>(&this->p));
    }
    static const IID& Iid() noexcept
    {
        // Without an explicit piid the ID attached to T is used.
        if constexpr (piid == nullptr)
            return qvcom::uuid_of<T>();
        else
            return *piid;
    }
};

// Owns a BSTR in m_str (NULL is the empty string).
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(LPCOLESTR src) : m_str(SysAllocString(src)) {}
    // With sz null this allocates room for nSize characters whose contents the caller has to fill
    // in.
    CComBSTR(int nSize, LPCOLESTR sz = nullptr) : m_str(SysAllocStringLen(sz, UINT(nSize))) {}
    CComBSTR(const CComBSTR& src) : m_str(src.Copy()) {}
    CComBSTR(CComBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(const CComBSTR& src)
    {
        if (this != std::addressof(src)) {
            // Copied before the old string is freed; std::addressof is needed because operator&
            // returns the address of m_str.
            BSTR copy = src.Copy();
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& src) noexcept
    {
        if (this != std::addressof(src)) {
            SysFreeString(m_str);
            m_str = src.m_str;
            src.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR src)
    {
        // The object converts to BSTR, so src can be its own m_str; freeing that first would leave
        // nothing valid to copy.
        if (src != m_str) {
            SysFreeString(m_str);
            m_str = SysAllocString(src);
        }
        return *this;
    }

    operator BSTR() const noexcept { return m_str; }
    // Gives the address of the member for an out parameter. The string should be NULL beforehand,
    // since the callee overwrites the pointer without freeing it.
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }
    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    // Copies by byte length rather than up to the first null, so embedded nulls and an odd number
    // of bytes survive. NULL stays NULL.
    BSTR Copy() const
    {
        return m_str ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_str), SysStringByteLen(m_str)) : nullptr;
    }
    HRESULT CopyTo(BSTR* pbstr) const
    {
        if (!pbstr)
            return E_POINTER;
        *pbstr = Copy();
        // A null copy means failure only when there was a string to copy.
        return (*pbstr || !m_str) ? S_OK : E_OUTOFMEMORY;
    }
    // Takes ownership of src, which must have come from the BSTR allocator because SysFreeString
    // will free it.
    void Attach(BSTR src) noexcept
    {
        if (src != m_str) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    BSTR Detach() noexcept
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    // Builds a new string and then swaps it in: "ab" plus three characters gives old = 2 and a
    // length of 5. The old text is freed last, so lpsz may point into this very string, as in s +=
    // s. If allocation fails, the string is unchanged.
    HRESULT Append(LPCOLESTR lpsz, int nLen)
    {
        if (!lpsz || nLen <= 0)
            return S_OK;
        UINT old = Length();
        BSTR fresh = SysAllocStringLen(nullptr, old + UINT(nLen));
        if (!fresh)
            return E_OUTOFMEMORY;
        for (UINT i = 0; i < old; ++i)
            fresh[i] = m_str[i];
        for (int i = 0; i < nLen; ++i)
            fresh[old + UINT(i)] = lpsz[i];
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }
    HRESULT Append(LPCOLESTR lpsz)
    {
        int n = 0;
        while (lpsz && lpsz[n])
            ++n;
        return Append(lpsz, n);
    }
    HRESULT Append(const CComBSTR& other) { return Append(other.m_str, int(other.Length())); }
    HRESULT Append(OLECHAR ch) { return Append(&ch, 1); }
    CComBSTR& operator+=(const CComBSTR& other)
    {
        Append(other);
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR other)
    {
        Append(other);
        return *this;
    }
    // Equal text; NULL equals the empty string.
    bool operator==(const CComBSTR& other) const noexcept { return Equal(other.m_str, other.Length()); }
    bool operator==(LPCOLESTR other) const noexcept
    {
        UINT n = 0;
        while (other && other[n])
            ++n;
        return Equal(other, n);
    }
    bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }

    BSTR m_str = nullptr;

private:
    // Comparing lengths first means a NULL on either side has n = 0 and is never dereferenced.
    // Embedded nulls count as ordinary characters.
    bool Equal(const OLECHAR* s, UINT n) const noexcept
    {
        if (Length() != n)
            return false;
        for (UINT i = 0; i < n; ++i)
            if (m_str[i] != s[i])
                return false;
        return true;
    }
};

// A VARIANT that owns its value and clears it on destruction.
class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { ::VariantInit(this); }
    ~CComVariant() { Clear(); }
    CComVariant(const VARIANT& src)
    {
        ::VariantInit(this);
        // VariantCopy clears its destination first, so the VARIANT had to be initialised before
        // this call.
        InternalCopy(&src);
    }
    CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}
    // Takes the bits as they are and then marks the source empty, so that only one of the two
    // frees the string or releases the interface.
    CComVariant(CComVariant&& src) noexcept : tagVARIANT(src) { ::VariantInit(&src); }
    CComVariant(LPCOLESTR s)
    {
        ::VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s);
    }
    CComVariant(const CComBSTR& s)
    {
        ::VariantInit(this);
        vt = VT_BSTR;
        bstrVal = s.Copy();
    }
    CComVariant(bool b) noexcept
    {
        ::VariantInit(this);
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot simply be stored.
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(int n, VARTYPE type = VT_I4) noexcept
    {
        ::VariantInit(this);
        // Any type other than VT_INT is stored as VT_I4; the number itself is not converted.
        vt = type == VT_INT ? VT_INT : VT_I4;
        lVal = n;
    }
    CComVariant(BYTE n) noexcept
    {
        ::VariantInit(this);
        vt = VT_UI1;
        bVal = n;
    }
    CComVariant(short n) noexcept
    {
        ::VariantInit(this);
        vt = VT_I2;
        iVal = n;
    }
    CComVariant(float f) noexcept
    {
        ::VariantInit(this);
        vt = VT_R4;
        fltVal = f;
    }
    CComVariant(double d, VARTYPE type = VT_R8) noexcept
    {
        ::VariantInit(this);
        // A date is a double as well, so only the tag differs; any other type becomes VT_R8.
        vt = type == VT_DATE ? VT_DATE : VT_R8;
        dblVal = d;
    }
    CComVariant(LONGLONG n) noexcept
    {
        ::VariantInit(this);
        vt = VT_I8;
        llVal = n;
    }
    CComVariant(IDispatch* p) noexcept
    {
        ::VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = p;
        if (p)
            p->AddRef();
    }
    CComVariant(IUnknown* p) noexcept
    {
        ::VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = p;
        if (p)
            p->AddRef();
    }
    CComVariant& operator=(const CComVariant& src)
    {
        if (this != std::addressof(src))
            InternalCopy(&src);
        return *this;
    }
    CComVariant& operator=(const VARIANT& src)
    {
        if (static_cast<const VARIANT*>(this) != &src)
            InternalCopy(&src);
        return *this;
    }
    CComVariant& operator=(CComVariant&& src) noexcept
    {
        if (this != std::addressof(src)) {
            // The bitwise copy below would overwrite a held string or interface without freeing
            // it.
            Clear();
            static_cast<VARIANT&>(*this) = src;
            ::VariantInit(&src);
        }
        return *this;
    }
    template <class T>
    CComVariant& operator=(const T& value)
    {
        // Picks the matching constructor for the value, then moves the temporary in, so nothing is
        // copied twice.
        return *this = CComVariant(value);
    }

    HRESULT Clear() { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return ::VariantCopy(this, src); }
    HRESULT CopyTo(VARIANT* dest) const
    {
        if (!dest)
            return E_POINTER;
        return ::VariantCopy(dest, this);
    }
    HRESULT Attach(VARIANT* src)
    {
        if (!src)
            return E_INVALIDARG;
        // The old value goes first; if clearing fails, src keeps its value and its ownership. On
        // success src is left VT_EMPTY and owns nothing.
        HRESULT hr = Clear();
        if (SUCCEEDED(hr)) {
            static_cast<VARIANT&>(*this) = *src;
            src->vt = VT_EMPTY;
        }
        return hr;
    }
    HRESULT Detach(VARIANT* dest)
    {
        if (!dest)
            return E_POINTER;
        // dest must be an initialised VARIANT, because its old contents are freed here. Afterwards
        // this object is empty, so its destructor leaves the value handed over alone.
        HRESULT hr = ::VariantClear(dest);
        if (SUCCEEDED(hr)) {
            *dest = *this;
            vt = VT_EMPTY;
        }
        return hr;
    }
    // Converts in place, or from src when given.
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* src = nullptr)
    {
        // Source and destination may be the same VARIANT, which is what makes conversion in place
        // work.
        return ::VariantChangeType(this, src ? src : this, 0, vtNew);
    }
    // Same type and value (strings by text, interfaces by pointer).
    bool operator==(const VARIANT& other) const noexcept;
    bool operator==(const CComVariant& other) const noexcept { return *this == static_cast<const VARIANT&>(other); }
    bool operator!=(const VARIANT& other) const noexcept { return !(*this == other); }
    bool operator!=(const CComVariant& other) const noexcept { return !(*this == other); }

private:
    void InternalCopy(const VARIANT* src)
    {
        // Constructors and assignments cannot return an HRESULT, so a failed copy, whatever its
        // cause, shows up as a VT_ERROR value holding E_OUTOFMEMORY. Copy returns the HRESULT
        // instead.
        if (FAILED(::VariantCopy(this, src))) {
            vt = VT_ERROR;
            scode = E_OUTOFMEMORY;
        }
    }
};

inline bool CComVariant::operator==(const VARIANT& other) const noexcept
{
    // Nothing is converted: 5 as VT_I2 and 5 as VT_I4 are different.
    if (vt != other.vt)
        return false;
    switch (vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR: {
        UINT n = SysStringLen(bstrVal);
        if (n != SysStringLen(other.bstrVal))
            return false;
        for (UINT i = 0; i < n; ++i)
            if (bstrVal[i] != other.bstrVal[i])
                return false;
        return true;
    }
    // Types of the same width share storage in the union, so one member serves for signed and
    // unsigned alike.
    case VT_I1: case VT_UI1: return bVal == other.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return iVal == other.iVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return lVal == other.lVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8: case VT_DATE: return dblVal == other.dblVal;
    // Compares the stored form, not the number: 1 with scale 0 and 10 with scale 1 both mean one,
    // yet are unequal.
    case VT_DECIMAL: return decVal.Lo64 == other.decVal.Lo64 && decVal.Hi32 == other.decVal.Hi32 &&
                            decVal.scale == other.decVal.scale && decVal.sign == other.decVal.sign;
    // The remaining types compare the eight bytes of the value slot; pointers are not followed.
    default: return llVal == other.llVal;
    }
}

} // namespace ATL

using namespace ATL;
