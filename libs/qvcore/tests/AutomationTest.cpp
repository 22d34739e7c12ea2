// The enumerator, the exception conversion of dual methods and the return-value object.
#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/OleAuto.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

STDAPI DllRegisterServer();

namespace {

CQVEnumVariant* MakeEnum(int count)
{
    auto* contents = new VARIANT[size_t(count)];
    for (int i = 0; i < count; ++i) {
        VariantInit(&contents[i]);
        contents[i].vt = VT_I4;
        contents[i].lVal = i * 10;
    }
    auto* e = new CQVEnumVariant;
    e->SetContents(contents, count);
    return e;
}

TEST(EnumVariant, NextAtTheEndFetchesWhatRemainsThenNothing)
{
    CQVEnumVariant* e = MakeEnum(10);
    IEnumVARIANT* en = e->GetEnumInterface();
    ASSERT_EQ(en->Skip(8), S_OK);
    VARIANT out[5];
    ULONG fetched = 99;
    EXPECT_EQ(en->Next(5, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].lVal, 80);
    EXPECT_EQ(out[1].lVal, 90);
    EXPECT_EQ(en->Next(5, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(en->Skip(1), S_FALSE);
    EXPECT_EQ(en->Reset(), S_OK);
    EXPECT_EQ(en->Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0].lVal, 0);
    en->Release();
}

TEST(EnumVariant, CloneContinuesOnItsOwnAndKeepsTheArrayAlive)
{
    CQVEnumVariant* e = MakeEnum(4);
    IEnumVARIANT* en = e->GetEnumInterface();
    en->Skip(1);
    IEnumVARIANT* clone = nullptr;
    ASSERT_EQ(en->Clone(&clone), S_OK);
    ASSERT_NE(clone, nullptr);
    VARIANT v;
    en->Next(1, &v, nullptr);
    EXPECT_EQ(v.lVal, 10);
    en->Release(); // the source goes; the clone holds it
    clone->Next(1, &v, nullptr);
    EXPECT_EQ(v.lVal, 10);
    clone->Next(1, &v, nullptr);
    EXPECT_EQ(v.lVal, 20);
    clone->Release();
}

TEST(DualException, DispatchExceptionCodeBecomesAnInterfaceError)
{
    COleDispatchException ex(u"Bad value", 0, 5);
    const IID iid = qvcore::IID_IQVReturnVal;
    EXPECT_EQ(DualHandleException(iid, &ex), HRESULT(0x80040205));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, iid);
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_EQ(CString(description), CString(u"Bad value"));
    SysFreeString(description);
    info->Release();
}

TEST(DualException, OtherExceptionsAreUnexpectedWithTheNullGuid)
{
    CFileException ex;
    EXPECT_EQ(DualHandleException(qvcore::IID_IQVReturnVal, &ex), E_UNEXPECTED);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID guid = qvcore::IID_IQVReturnVal;
    info->GetGUID(&guid);
    EXPECT_EQ(guid, GUID_NULL);
    info->Release();
}

// A sink of the return value's events that counts Eee.
class CountingSink : public IDispatch {
public:
    int count = 0;
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcore::DIID__IQVReturnValEvents) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id == 1)
            ++count;
        return S_OK;
    }
};

TEST(ReturnVal, ValuesNamedValuesAndFormDataWithTheEvent)
{
    CQVReturnVal* object = CQVReturnVal::Get();
    IQVReturnVal* rv = object->GetReturnValInterface();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 7;
    // No sink: the value is stored without error.
    EXPECT_EQ(rv->put__Item(v), S_OK);

    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(rv->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(qvcore::DIID__IQVReturnValEvents, &point), S_OK);
    CountingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    v.lVal = 8;
    EXPECT_EQ(rv->put__Item(v), S_OK);
    EXPECT_EQ(sink.count, 1);
    VARIANT got;
    EXPECT_EQ(rv->get__Item(&got), S_OK);
    EXPECT_EQ(got.lVal, 8);
    point->Unadvise(cookie);
    point->Release();
    container->Release();

    BSTR name = SysAllocString(u"Total");
    v.lVal = 42;
    EXPECT_EQ(rv->put_Var(name, v), S_OK);
    EXPECT_EQ(rv->get_Var(name, &got), S_OK);
    EXPECT_EQ(got.vt, VT_I4);
    EXPECT_EQ(got.lVal, 42);
    BSTR form = SysAllocString(u"Form1");
    BSTR missing = SysAllocString(u"Nothing");
    EXPECT_EQ(rv->get_FData(form, missing, &got), S_OK);
    EXPECT_EQ(got.vt, VT_EMPTY);
    EXPECT_EQ(rv->put_FData(form, name, v), S_OK);
    EXPECT_EQ(rv->get_FData(form, name, &got), S_OK);
    EXPECT_EQ(got.lVal, 42);
    // Without a current macro form the form data cannot be saved or loaded.
    EXPECT_EQ(rv->SaveData(), E_UNEXPECTED);
    EXPECT_EQ(rv->LoadData(), E_UNEXPECTED);
    EXPECT_EQ(rv->Clear(), S_OK);
    EXPECT_EQ(rv->get_Var(name, &got), S_OK);
    EXPECT_EQ(got.vt, VT_EMPTY);
    SysFreeString(name);
    SysFreeString(form);
    SysFreeString(missing);
    CQVReturnVal::ReleaseProcessObject();
}

TEST(ReturnVal, FormDataGoesThroughTheMacroFormSeam)
{
    using namespace qvcore::seams;
    VARIANT stored;
    VariantInit(&stored);
    Override saveHook(Get().currentFormValues,
                      std::function<bool(CString&, std::vector<std::pair<CString, VARIANT>>&)>(
                          [](CString& form, std::vector<std::pair<CString, VARIANT>>& controls) {
                              form = u"Order";
                              VARIANT v;
                              VariantInit(&v);
                              v.vt = VT_I4;
                              v.lVal = 3;
                              controls.emplace_back(u"Quantity", v);
                              return true;
                          }));
    Override loadHook(Get().setCurrentFormValue, std::function<void(const CString&, const VARIANT&)>(
                                                     [&](const CString&, const VARIANT& v) { VariantCopy(&stored, &v); }));
    IQVReturnVal* rv = CQVReturnVal::Get()->GetReturnValInterface();
    EXPECT_EQ(rv->SaveData(), S_OK);
    EXPECT_EQ(rv->LoadData(), S_OK);
    EXPECT_EQ(stored.vt, VT_I4);
    EXPECT_EQ(stored.lVal, 3);
    CQVReturnVal::ReleaseProcessObject();
}

// Calls a member by name through IDispatch, as a script host would.
HRESULT CallByName(IDispatch* target, const char16_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                   bool namedPut = false)
{
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    std::reverse(args.begin(), args.end()); // the last argument first
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), namedPut ? &put : nullptr, UINT(args.size()), namedPut ? 1u : 0u};
    if (result)
        VariantInit(result);
    return target->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

VARIANT Text(const char16_t* s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

VARIANT Int(int n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

TEST(ReturnVal, ScriptsReachItThroughIDispatchAndItsTypeInformation)
{
    IQVReturnVal* rv = CQVReturnVal::Get()->GetReturnValInterface();
    ASSERT_NE(rv, nullptr);
    UINT count = 0;
    ASSERT_EQ(rv->GetTypeInfoCount(&count), S_OK);
    if (count == 0)
        GTEST_SKIP() << "the framework's type library is not at hand";
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(rv->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(qvcore::DIID__IQVReturnValEvents, &point), S_OK);
    CountingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    VARIANT got;
    std::vector<VARIANT> args{Text(u"Total"), Int(42)};
    EXPECT_EQ(CallByName(rv, u"Var", DISPATCH_PROPERTYPUT, args, nullptr, true), S_OK);
    EXPECT_EQ(CallByName(rv, u"Var", DISPATCH_PROPERTYGET, {args[0]}, &got), S_OK);
    EXPECT_EQ(got.vt, VT_I4);
    EXPECT_EQ(got.lVal, 42);
    // The default member: setting it fires the sink's event.
    VARIANT seven = Int(7);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&seven, &put, 1, 1};
    EXPECT_EQ(rv->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(sink.count, 1);
    EXPECT_EQ(CallByName(rv, u"_Item", DISPATCH_PROPERTYGET, {}, &got), S_OK);
    EXPECT_EQ(got.lVal, 7);
    EXPECT_EQ(CallByName(rv, u"Clear", DISPATCH_METHOD, {}, nullptr), S_OK);
    EXPECT_EQ(CallByName(rv, u"NoSuchMember", DISPATCH_METHOD, {}, nullptr), DISP_E_UNKNOWNNAME);
    for (VARIANT& v : args)
        VariantClear(&v);
    point->Unadvise(cookie);
    point->Release();
    container->Release();
    CQVReturnVal::ReleaseProcessObject();
}

TEST(Registration, TheLibraryRegistersItsTypeLibraryAndSaysSo)
{
    TempConfigDir config;
    ITypeLib* lib = nullptr;
    EXPECT_FALSE(SUCCEEDED(LoadRegTypeLib(qvcore::LIBID_QVCore, 5, 0, 0, &lib)));
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ASSERT_EQ(LoadRegTypeLib(qvcore::LIBID_QVCore, 5, 0, 0, &lib), S_OK);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(qvcore::IID_IQVReturnVal, &info), S_OK);
    if (info)
        info->Release();
    lib->Release();
}

} // namespace
