// MFC automation: dispatch maps (IDispatch of a CCmdTarget), interface maps (COM interfaces
// implemented as parts of an object), connection maps with CConnectionPoint, and
// COleDispatchException.
//
// A dispatch map entry's C++ signature decides how each argument is taken from its VARIANT;
// the VTS_ string names the automation type it is converted to first (VTS_BOOL and VTS_I2 are
// both SHORT-sized, VTS_DATE and VTS_R8 both doubles). Members without an _ID get the dispatch
// id of their position, 1 upwards, with the depth of their map (0 for the object's own class)
// in the high word.
#pragma once

#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Exceptions.h"

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// ---- VTS strings: one byte per parameter, the VARTYPE (0x40 marks a reference) ----
#define VTS_NONE ""
// Parameter lists are written as adjacent literals without commas, such as VTS_I2 VTS_BSTR, which
// the compiler joins into the two bytes 02 08. Each escape ends with its own literal, so it cannot
// swallow digits of the next one. The literal's closing zero byte follows the last parameter.
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"
#define VTS_WBSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_COLOR VTS_I4
// Reference types are the value type plus 0x40, so VTS_PI2 is 0x40 | 0x02 = 0x42. VT_BYREF itself
// is 0x4000 and would not fit in the one byte a parameter has here.
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PUNKNOWN "\x4D"
#define VTS_PUI1 "\x51"
#define VT_MFCBYREF 0x40
#define VT_COLOR VT_I4

// ---- COleDispatchException ----
class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);
    ~COleDispatchException() override;
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    // A handler reports either this code or m_scError, so code that turns the exception into an
    // EXCEPINFO has to look at both.
    WORD m_wCode;          // the error code (0 when m_scError is given instead)
    CString m_strDescription;
    DWORD m_dwHelpContext;
    CString m_strHelpFile;
    CString m_strSource;
    HRESULT m_scError;
};
// Throws a COleDispatchException with that code and description.
[[noreturn]] void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID = 0);

// ---- dispatch maps ----
struct AFX_DISPMAP_ENTRY;
namespace qvmfc::disp {
// All thunks share this one signature, which lets a table hold methods and properties of unrelated
// C++ types. The template arguments carry the real type, and the entry is passed along because the
// parameter string and the result type are kept there and not in the thunk.
typedef HRESULT (*InvokeThunk)(CCmdTarget* target, const AFX_DISPMAP_ENTRY* entry, WORD wFlags, DISPPARAMS* dp,
                               VARIANT* result, UINT* argErr);
enum Kind : WORD { Method = 1, Property = 2, PropertyParam = 3 };
} // namespace qvmfc::disp

// One row of a class's dispatch table. The rows are constant data written by the DISP_ macros, so
// the order of the fields has to match the brace lists in those macros.
struct AFX_DISPMAP_ENTRY {
    const char* lpszName;  // external name (ASCII); null ends the map
    // With DISPID_UNKNOWN the order of the rows is part of the interface: the third row of the
    // direct base's map gets 0x00010003. Inserting or moving a row changes the ids after it, which
    // breaks clients that were built with the old numbers.
    DISPID lDispID;        // DISPID_UNKNOWN: by position
    // Null in the closing row and in a DISP_DEFVALUE row. For a property the value's type is not
    // listed here; it comes from vt.
    const BYTE* pbParams;  // VTS string of the parameters (of a property: its index parameters)
    VARTYPE vt;            // result or property type
    qvmfc::disp::Kind kind;
    // Null in the closing row and in a DISP_DEFVALUE row, which only names another member. Such a
    // row has to be resolved to the named one before anything is called.
    qvmfc::disp::InvokeThunk pfn;
};

struct AFX_DISPMAP {
    // A function and not a pointer to the map, because each map is a static local that is built
    // when its function first runs. Linking through functions avoids depending on the
    // initialization order of different source files.
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries;
};

namespace qvmfc::disp {

// The VARIANT of argument i (null when absent) and its conversion to the parameter's type:
// DISP_E_TYPEMISMATCH with *argErr set, or DISP_E_PARAMNOTOPTIONAL for a missing argument
// that is not a VARIANT (a missing VARIANT is VT_ERROR / DISP_E_PARAMNOTFOUND).
enum ArgRole { Positional, PutIndex, PutValue };
// index counts parameters from 0 in declaration order, while DISPPARAMS stores positional
// arguments last first. The role tells a put's new value apart from its index arguments, since
// automation passes that value as the named argument DISPID_PROPERTYPUT. On success *out is filled
// and the caller has to clear it.
HRESULT FetchArgument(DISPPARAMS* dp, UINT index, VARTYPE vt, ArgRole role, VARIANT* out, UINT* argErr);
// n is the number of slots already filled, not the size of the array. The thunks leave their
// arrays uninitialized, so a larger n would clear garbage.
void ClearArguments(VARIANT* args, size_t n);
// The declared type of parameter i of a VTS string.
VARTYPE ParamType(const BYTE* vts, size_t i);

// Taking a C++ value out of a converted argument.
template <class T>
struct Take {
    // Reads the union field that matches the C++ type and relies on the argument having been
    // converted to the VTS type beforehand. A VTS string that disagrees with the signature, such
    // as VTS_R8 for a long, would read the wrong field without a compile error. Strings, interface
    // pointers and VARIANTs are handed out without a copy or an AddRef: they belong to the
    // argument array and last until it is cleared, so a method that keeps one must take its own
    // copy or reference.
    static T From(VARIANT& v)
    {
        using U = std::remove_cv_t<T>;
        // The order of the tests matters. bool is also a one-byte integral type, so it has to come
        // before the size tests. A four-byte BOOL parameter declared VTS_BOOL turns VARIANT_TRUE
        // (-1) into 1 and does not read lVal, half of which a VT_BOOL leaves unset. BSTR,
        // IDispatch* and IUnknown* are passed by value, so they precede the general pointer case,
        // which takes byref and serves the VTS_P types.
        if constexpr (std::is_same_v<U, bool>)
            return v.boolVal != VARIANT_FALSE;
        else if constexpr (std::is_integral_v<U> && sizeof(U) == 2)
            return U(v.iVal);
        else if constexpr (std::is_integral_v<U> && sizeof(U) == 1)
            return U(v.bVal);
        else if constexpr (std::is_integral_v<U> && sizeof(U) == 4)
            return v.vt == VT_BOOL ? U(v.boolVal != VARIANT_FALSE) : U(v.lVal);
        else if constexpr (std::is_same_v<U, float>)
            return v.fltVal;
        else if constexpr (std::is_same_v<U, double>)
            return v.dblVal;
        else if constexpr (std::is_same_v<U, CY>)
            return v.cyVal;
        else if constexpr (std::is_same_v<U, VARIANT>)
            return v;
        else if constexpr (std::is_same_v<U, BSTR>)
            return v.bstrVal;
        else if constexpr (std::is_same_v<U, const OLECHAR*>)
            return v.bstrVal ? v.bstrVal : u"";
        else if constexpr (std::is_same_v<U, IDispatch*>)
            return v.pdispVal;
        else if constexpr (std::is_same_v<U, IUnknown*>)
            return v.punkVal;
        else if constexpr (std::is_pointer_v<U>)
            return static_cast<U>(v.byref); // references: VT_BYREF arguments of the same type
        else
            static_assert(sizeof(U) == 0, "parameter type not supported by dispatch maps");
    }
};
template <>
struct Take<const VARIANT&> {
    // Binds straight to the slot in the argument array, so no copy is made and the thunk's cleanup
    // still frees the contents.
    static const VARIANT& From(VARIANT& v) { return v; }
};
template <>
struct Take<VARIANT&> {
    // The method may change the slot. Whatever it leaves there is cleared by the thunk after the
    // call, so it must be something the slot can own.
    static VARIANT& From(VARIANT& v) { return v; }
};
template <>
struct Take<const CString&> {
    // Returns by value although the parameter is a reference: the temporary lives until the end of
    // the full call expression, which covers the whole method call. A null BSTR is a valid empty
    // string in automation and becomes an empty CString.
    static CString From(VARIANT& v) { return CString(v.bstrVal ? v.bstrVal : u""); }
};
template <>
struct Take<CString> {
    static CString From(VARIANT& v) { return CString(v.bstrVal ? v.bstrVal : u""); }
};

// Putting a C++ result into the result VARIANT as the declared type vt.
template <class T>
void Give(T&& value, VARTYPE vt, VARIANT* out)
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    // The result is built in a local first, so *out is written once, complete with its type tag.
    // For strings, interfaces, CY and VARIANT the C++ type decides the tag; vt counts for
    // arithmetic types alone.
    VARIANT v;
    VariantInit(&v);
    if constexpr (std::is_same_v<U, VARIANT>) {
        v = value; // ownership moves to the caller
    } else if constexpr (std::is_same_v<U, CString>) {
        v.vt = VT_BSTR;
        // Allocates a new BSTR, which the receiver of the result has to free; the CString keeps
        // its own buffer.
        v.bstrVal = value.AllocSysString();
    } else if constexpr (std::is_same_v<U, BSTR>) {
        v.vt = VT_BSTR;
        // The BSTR is handed over as it is, so the method must return one that its caller may
        // free, not a string it still holds.
        v.bstrVal = value;
    } else if constexpr (std::is_same_v<U, IDispatch*>) {
        v.vt = VT_DISPATCH;
        // No AddRef here: the method's return value has to carry a reference already, which passes
        // to the receiver and is released there.
        v.pdispVal = value;
    } else if constexpr (std::is_same_v<U, IUnknown*>) {
        v.vt = VT_UNKNOWN;
        v.punkVal = value;
    } else if constexpr (std::is_same_v<U, CY>) {
        v.vt = VT_CY;
        v.cyVal = value;
    } else if constexpr (std::is_arithmetic_v<U>) {
        // The declared type picks the field and the C++ type is converted to it. A method that
        // returns int 70000 but is declared VT_I2 therefore yields 70000 - 65536 = 4464.
        switch (vt) {
        case VT_BOOL:
            // Automation's true is -1 with all bits set, so a C++ result of 1 must not be stored
            // as it is.
            v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_I2:
        case VT_UI2:
            // Signed and unsigned share the storage. 40000 declared VT_UI2 is stored as -25536 in
            // iVal, and a reader of uiVal gets 40000 back.
            v.iVal = SHORT(value);
            break;
        case VT_UI1:
        case VT_I1:
            v.bVal = BYTE(value);
            break;
        case VT_R4:
            v.fltVal = FLOAT(value);
            break;
        case VT_R8:
        case VT_DATE:
            v.dblVal = double(value);
            break;
        case VT_I8:
        case VT_UI8:
            v.llVal = LONGLONG(value);
            break;
        default:
            v.lVal = LONG(value);
            // A value declared without a type is labelled VT_I4; with VT_EMPTY the receiver would
            // see no value at all. Other types that reach this branch keep their own tag over the
            // four-byte field.
            vt = vt == VT_EMPTY ? VARTYPE(VT_I4) : vt;
            break;
        }
        v.vt = vt;
    } else {
        static_assert(sizeof(U) == 0, "result type not supported by dispatch maps");
    }
    // A caller that ignores the result passes null, and then the string or the reference made
    // above is freed here. Otherwise *out is overwritten without being cleared, so it must not own
    // anything on entry.
    if (out)
        *out = v;
    else
        VariantClear(&v);
}

// Fetches the count arguments of a VTS string, puts the value last for a put.
inline HRESULT FetchAll(DISPPARAMS* dp, const BYTE* vts, UINT count, bool put, VARTYPE putType, VARIANT* args,
                        UINT* argErr)
{
    for (UINT i = 0; i < count; ++i) {
        // For a put the value is the parameter after the last index. A setter (short index, long
        // value) with VTS_I2 and VT_I4 has count 2: i = 0 is fetched as PutIndex with VT_I2, i = 1
        // as PutValue with VT_I4. The string ends after the index types, so it is not consulted
        // for the value.
        bool value = put && i + 1 == count;
        HRESULT hr = FetchArgument(dp, i, value ? putType : ParamType(vts, i),
                                   value ? PutValue : (put ? PutIndex : Positional), &args[i], argErr);
        if (FAILED(hr)) {
            // Slots 0 to i - 1 are filled and have to be released; slot i failed and those after
            // it were never written. The caller therefore has nothing to clean up after a failure.
            ClearArguments(args, i);
            return hr;
        }
    }
    return S_OK;
}

// Declared without a body so that the specialization below can take the method pointer's type
// apart. A pointer that does not fit it stops the build.
template <class Owner, auto Pfn>
struct MethodThunk;

// Deduces the result and the parameter types from Pfn. C may be a base of Owner, because
// &theClass::f has the base's type when f is inherited. The pattern has no const, so const methods
// do not match.
template <class Owner, class C, class R, class... P, R (C::*Pfn)(P...)>
struct MethodThunk<Owner, Pfn> {
    static HRESULT Invoke(CCmdTarget* target, const AFX_DISPMAP_ENTRY* e, WORD, DISPPARAMS* dp, VARIANT* result,
                          UINT* argErr)
    {
        constexpr UINT n = sizeof...(P);
        // One slot more than needed, because an array of length zero is not allowed for a method
        // without parameters. The extra slot stays uninitialized and is never fetched or cleared.
        VARIANT args[n + 1];
        HRESULT hr = FetchAll(dp, e->pbParams, n, false, VT_EMPTY, args, argErr);
        if (FAILED(hr))
            return hr;
        // Clears the arguments on leaving the function, even when the method throws, for instance
        // by AfxThrowOleDispatchException. It is set up after the fetch has succeeded, since
        // FetchAll releases its own slots on failure and clearing them again would be wrong.
        struct Cleanup {
            VARIANT* a;
            ~Cleanup() { ClearArguments(a, n); }
        } cleanup{args};
        // The cast is unchecked: target must be an Owner, which holds when the entry was found
        // through the map chain of that same object. The index sequence pairs each parameter type
        // with its slot.
        Call(static_cast<Owner*>(target), e->vt, result, args, std::index_sequence_for<P...>{});
        return S_OK;
    }
    template <size_t... I>
    static void Call(Owner* obj, VARTYPE vt, VARIANT* result, VARIANT* args, std::index_sequence<I...>)
    {
        // A void method leaves *result as the caller set it.
        if constexpr (std::is_void_v<R>)
            (obj->*Pfn)(Take<P>::From(args[I])...);
        else
            Give((obj->*Pfn)(Take<P>::From(args[I])...), vt, result);
    }
};

// A property kept in a member variable, with an optional handler run after a put.
template <class Owner, auto PMember, auto PNotify>
struct MemberThunk;

// Takes the member's type T from the pointer, so no type has to be repeated in the map. PNotify is
// either a member function without parameters or nullptr.
template <class Owner, class C, class T, T C::*PMember, auto PNotify>
struct MemberThunk<Owner, PMember, PNotify> {
    static HRESULT Invoke(CCmdTarget* target, const AFX_DISPMAP_ENTRY* e, WORD wFlags, DISPPARAMS* dp, VARIANT* result,
                          UINT* argErr)
    {
        Owner* obj = static_cast<Owner*>(target);
        if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            VARIANT v;
            HRESULT hr = FetchArgument(dp, 0, e->vt, PutValue, &v, argErr);
            // A value that cannot be converted leaves the member unchanged and the handler is not
            // run.
            if (FAILED(hr))
                return hr;
            if constexpr (std::is_same_v<T, CString>)
                obj->*PMember = Take<CString>::From(v);
            else
                obj->*PMember = Take<T>::From(v);
            // Done before the handler runs, so a handler that throws cannot leak the fetched
            // value. A CString member has made its own copy by then.
            ClearArguments(&v, 1);
            // Decided at compile time, because calling through nullptr would not compile for
            // properties without a handler.
            if constexpr (!std::is_same_v<decltype(PNotify), std::nullptr_t>)
                (obj->*PNotify)();
            return S_OK;
        }
        // Reached for any call without a put flag. T(...) makes a copy, so Give works on a
        // temporary and the member itself is not touched; a CString is returned as a newly
        // allocated BSTR.
        Give(T(obj->*PMember), e->vt, result);
        return S_OK;
    }
};

// A property read and written through member functions (the getter takes the index
// parameters, the setter the index parameters and the value).
template <class Owner, auto PGet, auto PSet>
struct AccessorThunk {
    // Splits an accessor's type into result and parameters. The const variant inherits from the
    // other one, so getters may be const, unlike the methods of MethodThunk.
    template <class F>
    struct Sig;
    template <class C, class R, class... P>
    struct Sig<R (C::*)(P...)> {
        using Result = R;
        using Params = std::tuple<P...>;
        // Counts the index parameters for a getter, and those plus the value for a setter. With
        // one index the getter has 1 and the setter 2.
        static constexpr UINT count = sizeof...(P);
    };
    template <class C, class R, class... P>
    struct Sig<R (C::*)(P...) const> : Sig<R (C::*)(P...)> {};

    static HRESULT Invoke(CCmdTarget* target, const AFX_DISPMAP_ENTRY* e, WORD wFlags, DISPPARAMS* dp, VARIANT* result,
                          UINT* argErr)
    {
        Owner* obj = static_cast<Owner*>(target);
        // PROPERTYPUTREF is treated like PROPERTYPUT: both go to the setter.
        const bool put = wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        if (put)
            return Run<PSet>(obj, e, dp, result, argErr, true);
        // Everything that is not a put reads the property, including calls that combine the method
        // and get flags, as some clients send them.
        return Run<PGet>(obj, e, dp, result, argErr, false);
    }
    template <auto F>
    static HRESULT Run(Owner* obj, const AFX_DISPMAP_ENTRY* e, DISPPARAMS* dp, VARIANT* result, UINT* argErr, bool put)
    {
        using S = Sig<decltype(F)>;
        constexpr UINT n = S::count;
        VARIANT args[n + 1];
        // For a plain property the setter has n = 1, so its single slot is the value, of type
        // e->vt, and the empty VTS string is not read. A setter without parameters, such as one
        // that only throws, fetches nothing and the client's value is ignored.
        HRESULT hr = FetchAll(dp, e->pbParams, n, put && n > 0, e->vt, args, argErr);
        if (FAILED(hr))
            return hr;
        struct Cleanup {
            VARIANT* a;
            ~Cleanup() { ClearArguments(a, n); }
        } cleanup{args};
        // The same rules as in MethodThunk apply: cleanup is armed before the call and a void
        // setter leaves *result alone.
        Call<F>(obj, e->vt, result, args, std::make_index_sequence<n>{});
        return S_OK;
    }
    template <auto F, size_t... I>
    static void Call(Owner* obj, VARTYPE vt, VARIANT* result, VARIANT* args, std::index_sequence<I...>)
    {
        using S = Sig<decltype(F)>;
        if constexpr (std::is_void_v<typename S::Result>)
            (obj->*F)(Take<std::tuple_element_t<I, typename S::Params>>::From(args[I])...);
        else
            Give((obj->*F)(Take<std::tuple_element_t<I, typename S::Params>>::From(args[I])...), vt, result);
    }
};

} // namespace qvmfc::disp

// Ends in private:, so members declared after it are private until the next access specifier. The
// static function lets a derived map name its base's map without an object; the virtual one finds
// the map of the object's real class from a CCmdTarget pointer.
#define DECLARE_DISPATCH_MAP()                             \
protected:                                                 \
    static const AFX_DISPMAP* PASCAL GetThisDispatchMap(); \
    const AFX_DISPMAP* GetDispatchMap() const override;    \
                                                           \
private:

// Opens a function body and an array that END_DISPATCH_MAP closes, so between the two only entry
// macros may stand. baseClass must have a dispatch map too, as the closing macro takes the address
// of its GetThisDispatchMap.
#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                           \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const AFX_DISPMAP* PASCAL theClass::GetThisDispatchMap()                             \
    {                                                                                    \
        typedef theClass ThisDispClass [[maybe_unused]];                                 \
        typedef baseClass TheDispBaseClass;                                              \
        static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {

// The row with the null name ends every walk over the entries, since no count is stored. The map
// then links to the base class's function, through which inherited members are found.
#define END_DISPATCH_MAP()                                                                           \
        {nullptr, DISPID_UNKNOWN, nullptr, VT_EMPTY, qvmfc::disp::Method, nullptr}};                 \
        static const AFX_DISPMAP dispatchMap = {&TheDispBaseClass::GetThisDispatchMap, &_dispatchEntries[0]}; \
        return &dispatchMap;                                                                         \
    }

// Gives unsigned bytes, as the type codes are read as numbers. A string literal lasts for the
// whole program, so the entry can keep the bare pointer.
#define QV_DISP_VTS(vts) reinterpret_cast<const BYTE*>(vts)

// Each entry macro ends with a comma, so the rows follow one another without separators. The
// member is named through theClass and thus checked at compile time, but pairing it with vtsParams
// is left to whoever writes the map.
#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams)            \
    {szExternalName, dispid, QV_DISP_VTS(vtsParams), vtRetVal, qvmfc::disp::Method,                    \
     &qvmfc::disp::MethodThunk<theClass, &theClass::pfnMember>::Invoke},
#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams) \
    DISP_FUNCTION_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnMember, vtRetVal, vtsParams)

#define DISP_PROPERTY_ID(theClass, szExternalName, dispid, memberName, vtPropType)                  \
    {szExternalName, dispid, QV_DISP_VTS(VTS_NONE), vtPropType, qvmfc::disp::Property,              \
     &qvmfc::disp::MemberThunk<theClass, &theClass::memberName, nullptr>::Invoke},
#define DISP_PROPERTY(theClass, szExternalName, memberName, vtPropType) \
    DISP_PROPERTY_ID(theClass, szExternalName, DISPID_UNKNOWN, memberName, vtPropType)

// The handler runs after a put from automation; C++ code that assigns the member directly does not
// trigger it.
#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet, vtPropType) \
    {szExternalName, dispid, QV_DISP_VTS(VTS_NONE), vtPropType, qvmfc::disp::Property,                 \
     &qvmfc::disp::MemberThunk<theClass, &theClass::memberName, &theClass::pfnAfterSet>::Invoke},
#define DISP_PROPERTY_NOTIFY(theClass, szExternalName, memberName, pfnAfterSet, vtPropType) \
    DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, DISPID_UNKNOWN, memberName, pfnAfterSet, vtPropType)

#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType)          \
    {szExternalName, dispid, QV_DISP_VTS(VTS_NONE), vtPropType, qvmfc::disp::Property,             \
     &qvmfc::disp::AccessorThunk<theClass, &theClass::pfnGet, &theClass::pfnSet>::Invoke},
#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType) \
    DISP_PROPERTY_EX_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType)

// vtsParams lists the index parameters alone. For a getter (short) and a setter (short, long) that
// is VTS_I2, with VT_I4 as vtPropType.
#define DISP_PROPERTY_PARAM_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType, vtsParams) \
    {szExternalName, dispid, QV_DISP_VTS(vtsParams), vtPropType, qvmfc::disp::PropertyParam,            \
     &qvmfc::disp::AccessorThunk<theClass, &theClass::pfnGet, &theClass::pfnSet>::Invoke},
#define DISP_PROPERTY_PARAM(theClass, szExternalName, pfnGet, pfnSet, vtPropType, vtsParams) \
    DISP_PROPERTY_PARAM_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType, vtsParams)

// The default member: dispatch id 0 stands for the named member of the map.
#define DISP_DEFVALUE(theClass, szExternalName) \
    {szExternalName, DISPID_VALUE, nullptr, VT_EMPTY, qvmfc::disp::Method, nullptr},

// ---- interface maps ----
struct AFX_INTERFACEMAP_ENTRY {
    // Kept as an address, so the IID named in the map has to be an object with static lifetime.
    const IID* piid;   // null ends the map
    size_t nOffset;    // of the part within the object
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

namespace qvmfc {
// The byte offset a pointer to data member stands for (the Itanium ABI keeps the offset in it).
template <class Outer, class Part>
inline size_t OffsetOf(Part Outer::*member)
{
    // C++ has no cast from a pointer to member to a number, so the bytes are copied. The assertion
    // stops the build where such a pointer has another size than an offset.
    std::ptrdiff_t off;
    static_assert(sizeof member == sizeof off);
    std::memcpy(&off, &member, sizeof off);
    return size_t(off);
}
// The object a part is a member of.
template <class Outer, class Part>
inline Outer* OuterOf(Part* part, Part Outer::*member)
{
    // Steps back from the part to the start of the object: a part at 0x1040 with offset 0x40
    // belongs to the object at 0x1000. This holds only if part really is that member of an Outer;
    // a part created on its own would give a meaningless pointer.
    return reinterpret_cast<Outer*>(reinterpret_cast<char*>(part) - OffsetOf(member));
}
} // namespace qvmfc

#define DECLARE_INTERFACE_MAP()                                      \
protected:                                                           \
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();     \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override;        \
                                                                     \
private:

// Built like the dispatch map: a static table inside a function, closed by END_INTERFACE_MAP and
// linked to the base class, which needs an interface map as well.
#define BEGIN_INTERFACE_MAP(theClass, theBase)                                                 \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); } \
    const AFX_INTERFACEMAP* PASCAL theClass::GetThisInterfaceMap()                             \
    {                                                                                          \
        typedef theClass ThisIfClass [[maybe_unused]];                                         \
        typedef theBase TheIfBaseClass;                                                        \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

// The part derives from a single interface, so the object's address plus this offset is the
// interface pointer itself. The member name is put together from m_x and localClass, which must
// match the name given to BEGIN_INTERFACE_PART.
#define INTERFACE_PART(theClass, iid, localClass) {&iid, qvmfc::OffsetOf(&theClass::m_x##localClass)},

#define END_INTERFACE_MAP()                                                                             \
        {nullptr, size_t(-1)}};                                                                         \
        static const AFX_INTERFACEMAP interfaceMap = {&TheIfBaseClass::GetThisInterfaceMap, &_interfaceEntries[0]}; \
        return &interfaceMap;                                                                           \
    }

// A nested class implementing one interface; its IUnknown methods go to the object.
#define BEGIN_INTERFACE_PART(localClass, baseClass)                     \
    class X##localClass : public baseClass {                            \
    public:                                                             \
        STDMETHOD_(ULONG, AddRef)() override;                           \
        STDMETHOD_(ULONG, Release)() override;                          \
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;

// Expands to nothing: a part finds its object through OuterOf and needs no stored offset.
#define INIT_INTERFACE_PART(theClass, localClass)

// Declares the part as a member, so it lives and dies with the object and is never freed by its
// own Release. The friend declaration lets its methods reach private members through pThis.
#define END_INTERFACE_PART(localClass) \
    } m_x##localClass;                 \
    friend class X##localClass;

// In a method of a part: pThis is the object.
#define METHOD_PROLOGUE(theClass, localClass)                                          \
    theClass* pThis = qvmfc::OuterOf(this, &theClass::m_x##localClass);                \
    (void)pThis;
// The _EX forms are the same as the plain prologue here, so they add no extra state handling.
#define METHOD_PROLOGUE_EX(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)
#define METHOD_PROLOGUE_EX_(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)

// The three IUnknown methods of a part, delegated to the object.
#define QV_IMPLEMENT_PART_IUNKNOWN(theClass, localClass)                              \
    ULONG STDMETHODCALLTYPE theClass::X##localClass::AddRef()                         \
    {                                                                                 \
        METHOD_PROLOGUE(theClass, localClass)                                         \
        return pThis->ExternalAddRef();                                               \
    }                                                                                 \
    ULONG STDMETHODCALLTYPE theClass::X##localClass::Release()                        \
    {                                                                                 \
        METHOD_PROLOGUE(theClass, localClass)                                         \
        return pThis->ExternalRelease();                                              \
    }                                                                                 \
    HRESULT STDMETHODCALLTYPE theClass::X##localClass::QueryInterface(REFIID iid, LPVOID* ppvObj) \
    {                                                                                 \
        METHOD_PROLOGUE(theClass, localClass)                                         \
        return HRESULT(pThis->ExternalQueryInterface(&iid, ppvObj));                  \
    }

// ---- connection maps ----
class CConnectionPoint;

struct AFX_CONNECTIONMAP_ENTRY {
    const IID* piid; // null ends the map
    // Unlike the offset in an interface map, this one leads to a C++ object and not to an
    // interface pointer; clients have to be given the result of GetConnectionPointInterface.
    size_t nOffset;  // of the CConnectionPoint member within the object
};

struct AFX_CONNECTIONMAP {
    const AFX_CONNECTIONMAP* (*pfnGetBaseMap)();
    const AFX_CONNECTIONMAP_ENTRY* pEntry;
};

// One outgoing interface of an object: the sinks that advised it, each kept as the interface
// QuerySinkInterface gave. Its reference count is its object's.
class CConnectionPoint : public CCmdTarget {
    DECLARE_DYNAMIC(CConnectionPoint)
public:
    CConnectionPoint();
    ~CConnectionPoint() override;

    // Returns a reference, so the IID has to outlive the call; CONNECTION_IID returns a named
    // constant.
    virtual REFIID GetIID() = 0;
    // -1: any number of sinks.
    virtual int GetMaxConnections();
    // The sink's outgoing interface (GetIID()); a failure refuses the connection.
    virtual HRESULT QuerySinkInterface(IUnknown* pUnkSink, void** ppInterface);
    virtual void OnAdvise(BOOL bAdvise);

    IConnectionPointContainer* GetContainer();
    // The connected sinks in the order they advised.
    POSITION GetStartPosition() const;
    // pos is taken by reference because the call moves it on to the next sink. Begin with
    // GetStartPosition.
    IUnknown* GetNextConnection(POSITION& pos) const;
    int GetConnectionCount() const;
    IConnectionPoint* GetConnectionPointInterface();

    // The constructor made by BEGIN_CONNECTION_PART computes this from the part's own address. The
    // object is still being constructed at that moment, so the pointer may be stored there but not
    // used. A point created without that macro has to set it itself.
    CCmdTarget* m_pOwner = nullptr; // the object whose connection map holds this point

    DECLARE_INTERFACE_MAP()
public:
    // The COM face of the point. IConnectionPoint is a part and not a base class, so its methods
    // reach the sinks through METHOD_PROLOGUE.
    BEGIN_INTERFACE_PART(ConnPt, IConnectionPoint)
        STDMETHOD(GetConnectionInterface)(IID* pIID) override;
        STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
        STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override;
        STDMETHOD(Unadvise)(DWORD dwCookie) override;
        STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override;
    END_INTERFACE_PART(ConnPt)

private:
    // Pairs a sink with the number its client uses to disconnect. The cookie is needed because the
    // stored pointer came from QuerySinkInterface and may differ from the one the client passed to
    // Advise.
    struct Sink {
        IUnknown* pUnk;
        DWORD cookie;
    };
    std::vector<Sink> m_sinks;
};

#define DECLARE_CONNECTION_MAP()                                   \
protected:                                                         \
    static const AFX_CONNECTIONMAP* PASCAL GetThisConnectionMap(); \
    const AFX_CONNECTIONMAP* GetConnectionMap() const override;    \
                                                                   \
private:

#define BEGIN_CONNECTION_MAP(theClass, theBase)                                                  \
    const AFX_CONNECTIONMAP* theClass::GetConnectionMap() const { return GetThisConnectionMap(); } \
    const AFX_CONNECTIONMAP* PASCAL theClass::GetThisConnectionMap()                             \
    {                                                                                            \
        typedef theClass ThisConnClass [[maybe_unused]];                                         \
        typedef theBase TheConnBaseClass;                                                        \
        static const AFX_CONNECTIONMAP_ENTRY _connectionEntries[] = {

// localClass must be a part declared with BEGIN_CONNECTION_PART, because the offset is taken to be
// that of a CConnectionPoint.
#define CONNECTION_PART(theClass, iid, localClass) {&iid, qvmfc::OffsetOf(&theClass::m_x##localClass)},

#define END_CONNECTION_MAP()                                                                              \
        {nullptr, size_t(-1)}};                                                                           \
        static const AFX_CONNECTIONMAP connectionMap = {&TheConnBaseClass::GetThisConnectionMap, &_connectionEntries[0]}; \
        return &connectionMap;                                                                            \
    }

// A CConnectionPoint member of theClass; CONNECTION_IID names its interface.
#define BEGIN_CONNECTION_PART(theClass, localClass)                                                \
    class X##localClass : public CConnectionPoint {                                                \
    public:                                                                                        \
        X##localClass() { m_pOwner = qvmfc::OuterOf(this, &theClass::m_x##localClass); }

// Goes inside the class opened by BEGIN_CONNECTION_PART. GetIID is pure virtual, so a part without
// it cannot be declared as a member. Use the IID that CONNECTION_PART lists for the point, or
// lookup and the point's own answer would differ.
#define CONNECTION_IID(iid) \
    REFIID GetIID() override { return iid; }

// Creates the member whose name the constructor and CONNECTION_PART rely on, so localClass has to
// be the same in all of them.
#define END_CONNECTION_PART(localClass) \
    } m_x##localClass;                  \
    friend class X##localClass;
