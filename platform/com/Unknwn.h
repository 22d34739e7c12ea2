// The root COM interfaces and the way interface ids are attached to types.
//
// Interface ids: QV_DECLARE_INTERFACE_IID(IFoo, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx") at global
// scope, after the interface, gives `IID_IFoo` and `qvcom::uuid_of<IFoo>()` (our __uuidof).
// QV_DECLARE_CLASS_CLSID(CFoo, "...") attaches a class id to a coclass type the same way for
// `qvcom::uuid_of<CFoo>()`. IID_PPV_ARGS(&p) expands to uuid_of<the pointee>() and a void**.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

#include <type_traits>

// STDMETHOD declares a virtual method returning HRESULT, and STDMETHOD_ takes the return type as
// an argument. Followed by PURE they make a pure virtual method. The calling convention is part of
// the macro, so an implementation has to use it too, as STDMETHODIMP does.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
#define THIS_
// With THIS_ empty and THIS being void, parameter lists written for both C and C++ read here as
// ordinary C++ ones.
#define THIS void
#define EXTERN_C extern "C"
// Exported entry points of in-process server modules (DllGetClassObject …) keep C names.
#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C type STDAPICALLTYPE

namespace qvcom {

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" at compile time; a malformed literal does not
// compile.
constexpr GUID ParseGuidLiteral(const char (&s)[37])
{
    // In a constant expression, reaching a throw is a compile error, which is how a bad digit is
    // reported. The array parameter already fixes the length at 36 characters plus terminator.
    auto hex = [](char c) -> unsigned {
        if (c >= '0' && c <= '9')
            return unsigned(c - '0');
        if (c >= 'a' && c <= 'f')
            return unsigned(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return unsigned(c - 'A' + 10);
        throw "bad hex digit in GUID literal";
    };
    // Reads digits from the most significant down: "C0" gives 12, then 12 * 16 + 0 = 192.
    auto field = [&](int pos, int digits) -> unsigned long long {
        unsigned long long v = 0;
        for (int i = 0; i < digits; ++i)
            v = (v << 4) | hex(s[pos + i]);
        return v;
    };
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        throw "bad GUID literal";
    GUID g{};
    g.Data1 = DWORD(field(0, 8));
    g.Data2 = WORD(field(9, 4));
    g.Data3 = WORD(field(14, 4));
    // The first three fields are numbers, but Data4 is a byte array filled in text order. Two
    // bytes come from the fourth group and six from the last, whose final pair starts at 24 + 2 *
    // 5 = 34.
    g.Data4[0] = BYTE(field(19, 2));
    g.Data4[1] = BYTE(field(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = BYTE(field(24 + 2 * i, 2));
    return g;
}

// Specialised by QV_DECLARE_INTERFACE_IID / QV_DECLARE_CLASS_CLSID.
template <class T>
struct TypeGuid;

// A type without a declared id fails to compile, because the primary TypeGuid is never defined.
// Const and volatile are stripped, so qualified types find the same id.
template <class T>
inline const GUID& uuid_of()
{
    return TypeGuid<std::remove_cv_t<T>>::value;
}

} // namespace qvcom

// The trait refers to the named constant, so IID_IFoo and uuid_of<IFoo>() yield the same object.
// Being inline, it is shared by all translation units.
#define QV_DECLARE_INTERFACE_IID(Interface, literal)                                  \
    inline constexpr IID IID_##Interface = qvcom::ParseGuidLiteral(literal);          \
    template <>                                                                       \
    struct qvcom::TypeGuid<Interface> {                                               \
        static constexpr const GUID& value = IID_##Interface;                         \
    }

#define QV_DECLARE_CLASS_CLSID(Class, literal)                                        \
    template <>                                                                       \
    struct qvcom::TypeGuid<Class> {                                                   \
        static constexpr GUID value = qvcom::ParseGuidLiteral(literal);               \
    }

// Expands to two arguments. For an IFoo* p, passing &p makes *(pp) an IFoo*&, and stripping
// reference and pointer leaves IFoo, so the id cannot disagree with the pointer type.
#define IID_PPV_ARGS(pp) \
    qvcom::uuid_of<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), reinterpret_cast<void**>(pp)

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

// Callers reach these methods through their vtable slots, so the order is part of the binary
// contract. There is no virtual destructor, which would add slots: lifetime ends through Release.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

    // Picks the id from the pointer type. A template cannot be virtual, so it takes no vtable
    // slot. A derived class that declares its own QueryInterface hides this overload.
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(pp));
    }
};
typedef IUnknown* LPUNKNOWN;
QV_DECLARE_INTERFACE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");

struct IClassFactory : IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;
QV_DECLARE_INTERFACE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");

struct IMalloc : IUnknown {
    STDMETHOD_(void*, Alloc)(SIZE_T cb) PURE;
    STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) PURE;
    STDMETHOD_(void, Free)(void* pv) PURE;
    STDMETHOD_(SIZE_T, GetSize)(void* pv) PURE;
    STDMETHOD_(int, DidAlloc)(void* pv) PURE;
    STDMETHOD_(void, HeapMinimize)() PURE;
};
typedef IMalloc* LPMALLOC;
QV_DECLARE_INTERFACE_IID(IMalloc, "00000002-0000-0000-C000-000000000046");
