// Type libraries: loading from files and module resources, descriptions, registration, and
// calls through type information into a dual interface.
#include "platform/com/ComImpl.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The order of the methods matters, since calls go through vtable offsets held in the type
// library. IUnknown fills slots 0 to 2 and IDispatch 3 to 6, so get_Count sits in slot 7 and Add
// in slot 9. A method moved or inserted here must move in the library too.
struct ITestDual : IDispatch {
    STDMETHOD(get_Count)(LONG* p) PURE;
    STDMETHOD(put_Count)(LONG v) PURE;
    STDMETHOD(Add)(LONG a, VARIANT b, LONG* r) PURE;
    STDMETHOD(get_Item)(VARIANT index, VARIANT* r) PURE;
    STDMETHOD(Concat)(BSTR a, BSTR b, BSTR* r) PURE;
    STDMETHOD(Twice)(double x, double* r) PURE;
    STDMETHOD(Fail)() PURE;
    STDMETHOD(Swap)(LONG* x) PURE;
    STDMETHOD(Self)(ITestDual** r) PURE;
    STDMETHOD(Paint)(LONG color, SHORT width, LONG* r) PURE;
};
QV_DECLARE_INTERFACE_IID(ITestDual, "5D1C2A11-6E2B-4B8A-9F10-3C2D4E5F6A70");

namespace {

constexpr GUID kLibId = qvcom::ParseGuidLiteral("5D1C2A10-6E2B-4B8A-9F10-3C2D4E5F6A70");



std::u16string TlbPath() { return qvwin::FromLinuxPath(QV_TEST_TLB); }

ITypeLib* LoadTestLib()
{
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadTypeLib(TlbPath().c_str(), &lib), S_OK);
    return lib;
}

// A dual object whose IDispatch is its type information.
class TestDual final : public qvcom::ComImpl<ITestDual, IDispatch> {
public:
    // Takes its own reference, so a test may release its ITypeInfo before or after the object; the
    // destructor gives it back.
    explicit TestDual(ITypeInfo* info) : m_info(info) { m_info->AddRef(); }
    ~TestDual() override { m_info->Release(); }
    LONG count = 0;
    // Keeps what Add received as b, so that a test can see what was passed for an omitted
    // argument.
    VARIANT lastB{};

    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        *pp = m_info;
        m_info->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override
    {
        return DispGetIDsOfNames(m_info, names, n, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        // The offsets in m_info count from the ITestDual vtable, so the instance must be passed as
        // that interface.
        return DispInvoke(static_cast<ITestDual*>(this), m_info, id, flags, dp, r, e, a);
    }
    STDMETHODIMP get_Count(LONG* p) override
    {
        *p = count;
        return S_OK;
    }
    STDMETHODIMP put_Count(LONG v) override
    {
        count = v;
        return S_OK;
    }
    STDMETHODIMP Add(LONG a, VARIANT b, LONG* r) override
    {
        VariantClear(&lastB);
        VariantCopy(&lastB, &b);
        *r = a + (b.vt == VT_I4 ? b.lVal : 0);
        return S_OK;
    }
    STDMETHODIMP get_Item(VARIANT index, VARIANT* r) override
    {
        VariantInit(r);
        r->vt = VT_BSTR;
        r->bstrVal = SysAllocString(index.vt == VT_BSTR ? index.bstrVal : u"number");
        return S_OK;
    }
    STDMETHODIMP Concat(BSTR a, BSTR b, BSTR* r) override
    {
        // A null BSTR stands for an empty string in automation, and a std::u16string cannot be
        // built from null.
        std::u16string s = std::u16string(a ? a : u"") + (b ? b : u"");
        *r = SysAllocString(s.c_str());
        return S_OK;
    }
    STDMETHODIMP Twice(double x, double* r) override
    {
        *r = 2 * x;
        return S_OK;
    }
    STDMETHODIMP Fail() override
    {
        // E_FAIL alone carries no text. The description goes into an error object that is set for
        // the thread before the return, where DispInvoke can pick it up for EXCEPINFO.
        ICreateErrorInfo* cei = nullptr;
        CreateErrorInfo(&cei);
        cei->SetDescription(const_cast<LPOLESTR>(u"went wrong"));
        IErrorInfo* ei = nullptr;
        cei->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&ei));
        SetErrorInfo(0, ei);
        ei->Release();
        cei->Release();
        return E_FAIL;
    }
    STDMETHODIMP Swap(LONG* x) override
    {
        *x = -*x;
        return S_OK;
    }
    STDMETHODIMP Self(ITestDual** r) override
    {
        *r = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP Paint(LONG color, SHORT width, LONG* r) override
    {
        *r = color + width;
        return S_OK;
    }

private:
    ITypeInfo* m_info;
};

VARIANT I4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// Call frees the BSTR after the invocation, so a variant made here is to be handed to Call once.
VARIANT Str(const char16_t* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}

// Invokes with positional arguments given first to last.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, UINT* argErr = nullptr,
             EXCEPINFO* excep = nullptr)
{
    // DISPPARAMS lists arguments last to first: I4(2), I4(3) is sent as rgvarg[0] = 3 and
    // rgvarg[1] = 2. An index returned through argErr counts in this reversed order.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp{reversed.data(), nullptr, UINT(reversed.size()), 0};
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
    // rgvarg, and the reversal has put the value, given last, at index 0. The variable put lives
    // outside this block because dp points at it during Invoke.
    if (flags & DISPATCH_PROPERTYPUT) {
        dp.rgdispidNamedArgs = &put;
        dp.cNamedArgs = 1;
    }
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, result, excep, argErr);
    // reversed holds plain copies of the structs in args, so both share the same strings and these
    // are cleared through one of them. By-reference arguments point at a variable of the test and
    // own nothing.
    for (VARIANT& v : reversed)
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
    return hr;
}

} // namespace

TEST(TypeLib, LoadsFromAFileAndFromAModuleResource)
{
    for (const std::u16string& source : {TlbPath(), std::u16string(u"qvcomtestsrv.dll")}) {
        ITypeLib* lib = nullptr;
        ASSERT_EQ(LoadTypeLib(source.c_str(), &lib), S_OK);
        TLIBATTR* attr = nullptr;
        ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
        EXPECT_EQ(attr->guid, kLibId);
        EXPECT_EQ(attr->wMajorVerNum, 1);
        EXPECT_EQ(attr->wMinorVerNum, 2);
        lib->ReleaseTLibAttr(attr);
        // Other tests rely on the positions: 0 is the enumeration, 1 the dual interface and 4 the
        // class.
        EXPECT_EQ(lib->GetTypeInfoCount(), 5u);
        BSTR name = nullptr, doc = nullptr;
        lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
        EXPECT_EQ(std::u16string(name), u"QvComTest");
        EXPECT_EQ(std::u16string(doc), u"Test types of the COM stand-in");
        SysFreeString(name);
        SysFreeString(doc);
        lib->Release();
    }
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadTypeLib(u"qvcomtestsrv.dll\\2", &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadTypeLib(u"no-such-module.dll", &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(lib, nullptr);
}

TEST(TypeLib, DescribesDualInterfacesEnumerationsAndClasses)
{
    ITypeLib* lib = LoadTestLib();
    ASSERT_TRUE(lib);
    ITypeInfo* dual = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(qvcom::ParseGuidLiteral("5D1C2A11-6E2B-4B8A-9F10-3C2D4E5F6A70"), &dual), S_OK);
    TYPEATTR* ta = nullptr;
    dual->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    // Counts the ten methods ITestDual adds, without the seven inherited from IUnknown and
    // IDispatch.
    EXPECT_EQ(ta->cFuncs, 10);
    dual->ReleaseTypeAttr(ta);
    // Dispatch view: the retval is the result; vtable view: an out parameter and an HRESULT.
    FUNCDESC* fd = nullptr;
    dual->GetFuncDesc(2, &fd); // Add
    EXPECT_EQ(fd->funckind, FUNC_DISPATCH);
    // a and b remain; r has become the result, which is why the return type below is VT_I4. b is
    // the one optional parameter.
    EXPECT_EQ(fd->cParams, 2);
    EXPECT_EQ(fd->cParamsOpt, 1);
    EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_I4);
    dual->ReleaseFuncDesc(fd);
    HREFTYPE ref = 0;
    // Index -1 is how a dual interface gives access to its other half, here the vtable view.
    ASSERT_EQ(dual->GetRefTypeOfImplType(UINT(-1), &ref), S_OK);
    ITypeInfo* vtable = nullptr;
    ASSERT_EQ(dual->GetRefTypeInfo(ref, &vtable), S_OK);
    vtable->GetFuncDesc(2, &fd);
    EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
    EXPECT_EQ(fd->cParams, 3);
    // Seven inherited slots plus get_Count and put_Count come before Add, so with 8-byte pointers
    // the offset is 72.
    EXPECT_EQ(fd->oVft, SHORT(9 * sizeof(void*)));
    EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
    EXPECT_EQ(fd->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    vtable->ReleaseFuncDesc(fd);
    vtable->Release();
    dual->GetFuncDesc(9, &fd); // Paint's default width
    ASSERT_TRUE(fd->lprgelemdescParam[1].paramdesc.pparamdescex);
    EXPECT_EQ(fd->lprgelemdescParam[1].paramdesc.pparamdescex->varDefaultValue.lVal, 3);
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_USERDEFINED);
    dual->ReleaseFuncDesc(fd);
    dual->Release();

    ITypeInfo* colors = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &colors), S_OK);
    VARDESC* vd = nullptr;
    colors->GetVarDesc(2, &vd);
    EXPECT_EQ(vd->varkind, VAR_CONST);
    EXPECT_EQ(vd->lpvarValue->lVal, -5);
    colors->ReleaseVarDesc(vd);
    colors->Release();

    ITypeInfo* coclass = nullptr;
    lib->GetTypeInfo(4, &coclass);
    INT flags = 0;
    coclass->GetImplTypeFlags(1, &flags);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    coclass->Release();
    lib->Release();
}

TEST(TypeLib, NamesResolveToDispatchIds)
{
    ITypeLib* lib = LoadTestLib();
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(1, &info);
    struct Case {
        std::vector<const char16_t*> names;
        HRESULT hr;
        std::vector<DISPID> ids;
    } cases[] = {
        {{u"count"}, S_OK, {1}},
        {{u"ADD", u"b", u"a"}, S_OK, {2, 1, 0}},
        {{u"Add", u"c"}, DISP_E_UNKNOWNNAME, {2, DISPID_UNKNOWN}},
        {{u"Nothing"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    // The first name is the member and the others are its parameters, whose ids are their
    // positions: ADD, b, a gives 2, 1, 0. Case is ignored. An unknown name turns the result into
    // an error and gets DISPID_UNKNOWN, but the names that are known still get their ids.
    for (const Case& c : cases) {
        std::vector<DISPID> ids(c.names.size());
        std::vector<LPOLESTR> names;
        for (const char16_t* n : c.names)
            names.push_back(const_cast<LPOLESTR>(n));
        EXPECT_EQ(info->GetIDsOfNames(names.data(), UINT(names.size()), ids.data()), c.hr);
        EXPECT_EQ(ids, c.ids);
    }
    info->Release();
    lib->Release();
}

TEST(TypeLib, InvokeCallsTheDualInterfaceThroughItsVtable)
{
    ITypeLib* lib = LoadTestLib();
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(1, &info);
    auto* obj = new TestDual(info);
    IDispatch* d = obj;
    VARIANT r;
    VariantInit(&r);

    EXPECT_EQ(Call(d, 1, DISPATCH_PROPERTYPUT, {Str(u"41")}, nullptr), S_OK); // coerced to long
    EXPECT_EQ(obj->count, 41);
    EXPECT_EQ(Call(d, 1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 41);

    EXPECT_EQ(Call(d, 2, DISPATCH_METHOD, {I4(2), I4(3)}, &r), S_OK);
    EXPECT_EQ(r.lVal, 5);
    EXPECT_EQ(Call(d, 2, DISPATCH_METHOD, {I4(2)}, &r), S_OK); // the optional VARIANT is missing
    // An omitted optional VARIANT arrives as an error value with this code, not as VT_EMPTY.
    EXPECT_EQ(obj->lastB.vt, VT_ERROR);
    EXPECT_EQ(obj->lastB.scode, DISP_E_PARAMNOTFOUND);

    // Id 0 is the default member. Both flags are sent together, as Basic does when x(key) could be
    // a property or a method.
    EXPECT_EQ(Call(d, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {Str(u"key")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(r.bstrVal), u"key");
    VariantClear(&r);

    EXPECT_EQ(Call(d, 3, DISPATCH_METHOD, {Str(u"ab"), Str(u"cd")}, &r), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"abcd");
    VariantClear(&r);
    EXPECT_EQ(Call(d, 4, DISPATCH_METHOD, {Str(u"2.5")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_R8);
    EXPECT_DOUBLE_EQ(r.dblVal, 5.0);

    LONG x = 7;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &x;
    EXPECT_EQ(Call(d, 6, DISPATCH_METHOD, {ref}, nullptr), S_OK);
    EXPECT_EQ(x, -7);

    EXPECT_EQ(Call(d, 7, DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(r.pdispVal, static_cast<IDispatch*>(obj));
    VariantClear(&r);

    EXPECT_EQ(Call(d, 8, DISPATCH_METHOD, {I4(255)}, &r), S_OK); // the default width 3
    EXPECT_EQ(r.lVal, 258);

    EXCEPINFO e{};
    // A failing method is reported as DISP_E_EXCEPTION; its own HRESULT moves to scode and the
    // text set by Fail to bstrDescription.
    EXPECT_EQ(Call(d, 5, DISPATCH_METHOD, {}, nullptr, nullptr, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, E_FAIL);
    ASSERT_TRUE(e.bstrDescription);
    EXPECT_EQ(std::u16string(e.bstrDescription), u"went wrong");
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrHelpFile);

    // Starts at 99 so that a 0 shows that Invoke wrote it.
    UINT argErr = 99;
    EXPECT_EQ(Call(d, 2, DISPATCH_METHOD, {Str(u"abc")}, &r, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(Call(d, 4, DISPATCH_METHOD, {I4(1), I4(2)}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(d, 3, DISPATCH_METHOD, {Str(u"only")}, &r), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Call(d, 99, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(d, 1, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND); // Count is a property

    // The destructor releases the type information alone, so the copy in lastB is cleared here,
    // while the object still exists.
    VariantClear(&obj->lastB);
    d->Release();
    info->Release();
    lib->Release();
}

TEST(TypeLib, RegistersAndLoadsByGuid)
{
    ITypeLib* lib = LoadTestLib();
    ASSERT_EQ(RegisterTypeLib(lib, TlbPath().c_str(), nullptr), S_OK);
    lib->Release();

    ITypeLib* again = nullptr;
    // Version 1.2 is registered. A request is met by the same major version with an equal or
    // higher minor one, so 1.0 is found, while 1.3 and 2.0 below are not.
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 9, &again), S_OK); // locale 9 falls back to 0
    ASSERT_TRUE(again);
    again->Release();
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 3, 0, &again), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadRegTypeLib(kLibId, 2, 0, 0, &again), TYPE_E_LIBNOTREGISTERED);

    // The dual interface is registered for automation with its library.
    char16_t value[64] = {};
    LONG size = sizeof value;
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"Interface\\{5D1C2A11-6E2B-4B8A-9F10-3C2D4E5F6A70}\\TypeLib", value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(value), u"{5D1C2A10-6E2B-4B8A-9F10-3C2D4E5F6A70}");

    EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 2, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 0, &again), TYPE_E_LIBNOTREGISTERED);
}

TEST(TypeLib, DamagedBytesAreRefusedCleanly)
{
    std::ifstream in(QV_TEST_TLB, std::ios::binary);
    std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unread file would give an empty vector and let the loop below pass without a single
    // check.
    ASSERT_GT(good.size(), 100u);
    // cut stays below the full size, so each piece lacks at least its last byte. Steps of 7 make
    // the cuts fall at different places within the fields.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        ITypeLib* lib = nullptr;
        EXPECT_EQ(qvcom::LoadTypeLibFromMemory(good.data(), cut, &lib), TYPE_E_INVDATAREAD) << cut;
        EXPECT_EQ(lib, nullptr);
    }

    // A class that names a type the library does not hold.
    std::vector<BYTE> b;
    auto u8 = [&](unsigned v) { b.push_back(BYTE(v)); };
    auto u16 = [&](unsigned v) { u8(v & 0xff), u8(v >> 8); };
    auto u32 = [&](DWORD v) { u16(v & 0xffff), u16(v >> 16); };
    auto str = [&](std::u16string_view s) {
        u32(DWORD(s.size()));
        for (char16_t c : s)
            u16(c);
    };
    auto guid = [&] {
        for (int i = 0; i < 16; ++i)
            u8(i);
    };
    for (char c : std::string("QVTYPLIB"))
        u8(BYTE(c));
    u16(1), u16(0), guid(), u16(1), u16(0), u32(0), u16(0), u16(1), str(u"L"), str(u""), str(u""), u32(0);
    u32(1);                                                      // one type
    u8(TKIND_COCLASS), u16(0), guid(), str(u"C"), str(u""), u32(0), u16(0), u16(0), u16(0), u16(VT_EMPTY);
    // With one type in the library the sole valid index is 0, so 5 has to be refused.
    u16(1), u32(5), u32(1);                                      // implements type 5
    u16(0), u16(0);
    ITypeLib* lib = nullptr;
    EXPECT_EQ(qvcom::LoadTypeLibFromMemory(b.data(), b.size(), &lib), TYPE_E_INVDATAREAD);
    // The last 12 bytes are the index 5 and the 1 after it, 4 bytes each, then two 16-bit zeros.
    // This is therefore the low byte of the index, and 5 becomes 0.
    b[b.size() - 12] = 0; // the class implements itself: a sound reference
    EXPECT_EQ(qvcom::LoadTypeLibFromMemory(b.data(), b.size(), &lib), S_OK);
    if (lib)
        lib->Release();
}
