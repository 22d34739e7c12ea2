#include "server/AtlTestServer.h"

#include "platform/atl/AtlCom.h"
#include "platform/com/Guid.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// A counted object for the smart-pointer tests.
struct Probe final : IStream {
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) {
            *ppv = this;
            ++refs;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(CComPtr, CountsReferences)
{
    Probe probe;
    {
        CComPtr<IStream> a(&probe);
        EXPECT_EQ(probe.refs, 2u);
        CComPtr<IStream> b = a;
        EXPECT_EQ(probe.refs, 3u);
        CComPtr<IStream> c = std::move(b);
        EXPECT_EQ(probe.refs, 3u);
        EXPECT_FALSE(b);
        b = c;
        b = c; // same pointer again changes nothing
        EXPECT_EQ(probe.refs, 4u);
        CComQIPtr<ISequentialStream> seq(a);
        EXPECT_TRUE(seq);
        EXPECT_EQ(probe.refs, 5u);
        CComQIPtr<IStorage> none(static_cast<IUnknown*>(a.p));
        EXPECT_FALSE(none);
        EXPECT_TRUE(a.IsEqualObject(seq));
        IStream* raw = nullptr;
        a.CopyTo(&raw);
        raw->Release();
        IStream* detached = c.Detach();
        detached->Release();
    }
    EXPECT_EQ(probe.refs, 1u);
}

TEST(CComBSTR, OwnsAndAppends)
{
    CComBSTR a(u"abc");
    CComBSTR b = a;
    EXPECT_NE(a.m_str, b.m_str);
    EXPECT_TRUE(a == b);
    b += u"def";
    b.Append(u'!');
    EXPECT_TRUE(b == u"abcdef!");
    EXPECT_EQ(b.Length(), 7u);
    CComBSTR empty;
    EXPECT_TRUE(empty == u"");
    EXPECT_TRUE(!empty);
    BSTR out = nullptr;
    b.CopyTo(&out);
    EXPECT_EQ(SysStringLen(out), 7u);
    SysFreeString(out);
    BSTR taken = b.Detach();
    EXPECT_TRUE(!b);
    SysFreeString(taken);
}

TEST(CComVariant, HoldsAndConverts)
{
    CComVariant v(42);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(v.bstrVal), u"42");
    CComVariant copy = v;
    EXPECT_TRUE(copy == v);
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    copy = 2.5;
    EXPECT_EQ(copy.vt, VT_R8);
    EXPECT_FALSE(copy == v);
    CComVariant b(true);
    EXPECT_EQ(b.boolVal, VARIANT_TRUE);
    VARIANT raw;
    VariantInit(&raw);
    EXPECT_EQ(v.Detach(&raw), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(raw.vt, VT_BSTR);
    VariantClear(&raw);
    Probe probe;
    {
        CComVariant u(static_cast<IUnknown*>(&probe));
        EXPECT_EQ(probe.refs, 2u);
    }
    EXPECT_EQ(probe.refs, 1u);
}

class AtlServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("qvatl." + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        m_module = ::dlopen((std::string(QV_BIN_DIR) + "/libqvatltestsrv.so").c_str(), RTLD_NOW);
        ASSERT_NE(m_module, nullptr) << ::dlerror();
    }
    void TearDown() override
    {
        if (m_module)
            ::dlclose(m_module);
        ::unsetenv("QV_CONFIG_DIR");
        std::filesystem::remove_all(m_dir);
    }
    HRESULT Call(const char* entry)
    {
        auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(m_module, entry));
        return fn ? fn() : E_FAIL;
    }
    std::filesystem::path m_dir;
    void* m_module = nullptr;
};

TEST_F(AtlServer, RegistersAndServesThroughCoCreateInstance)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QvTest.Greeter", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Greeter);

    CComPtr<IGreeter> greeter;
    ASSERT_EQ(greeter.CoCreateInstance(CLSID_Greeter), S_OK);
    EXPECT_EQ(Call("DllCanUnloadNow"), S_FALSE); // an object is alive
    OLECHAR* text = nullptr;
    ASSERT_EQ(greeter->Greet(u"Ada", &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Hello, Ada");
    CoTaskMemFree(text);
    CComQIPtr<IGreeterCount> count(greeter);
    ASSERT_TRUE(count);
    LONG n = 0;
    count->Count(&n);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(count.IsEqualObject(greeter));
    CComQIPtr<IStream> none(greeter);
    EXPECT_FALSE(none);
    count.Release();
    greeter.Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);

    ASSERT_EQ(Call("DllUnregisterServer"), S_OK);
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_Greeter), REGDB_E_CLASSNOTREG);
}

// A server registers its classes as its own whatever module the process loaded after it: the
// server module here, then a module of the test program's own.
TEST_F(AtlServer, AServerRegistersItsClassesAsItsOwnWhateverModuleCameLast)
{
    static ATL::_ATL_OBJMAP_ENTRY noClasses[] = {{nullptr, nullptr, nullptr, nullptr, nullptr}};
    {
        ATL::CComModule later;
        later.Init(noClasses);
        ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    }
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(CLSID_Greeter) + u"\\InprocServer32";
    WCHAR server[1024] = {};
    LONG size = sizeof server;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), server, &size), ERROR_SUCCESS);
    const std::u16string path(server);
    EXPECT_NE(path.find(u"libqvatltestsrv.so"), std::u16string::npos) << qvwin::ToUtf8(path);
    EXPECT_EQ(Call("DllUnregisterServer"), S_OK);
}

} // namespace
