/*
 * Exercises class lookup and creation against a registry kept in a temporary directory. The
 * fixture points QV_CONFIG_DIR there, starts COM, and offers CallServer to make the test module
 * write or remove its registry entries. The tests then create objects by way of a module, a class
 * object registered in the process or a TreatAs link, and check the error codes when a step of
 * that path is absent. GUID text, task memory and initialisation counts need no registry entries
 * and run without the fixture.
 */
#include "server/TestServer.h"

#include "StorageTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// Each test gets its own registry store.
class ClassCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QV_CONFIG_DIR", m_dir.path.c_str(), 1);
        // S_OK and not S_FALSE, which would mean an earlier initialisation on this thread was
        // never undone.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override
    {
        // COM is shut down while QV_CONFIG_DIR still points at the test's own store.
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
    }
    // Loads the server module as a setup program would and calls one of its entry points.
    HRESULT CallServer(const char* entry)
    {
        void* module = ::dlopen((std::string(QV_BIN_DIR) + "/libqvcomtestsrv.so").c_str(), RTLD_NOW);
        if (!module)
            return E_FAIL;
        // A name the module does not export gives null, reported as E_FAIL like a module that does
        // not load. The result is fetched before dlclose, because fn must not be called after it.
        auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(module, entry));
        HRESULT hr = fn ? fn() : E_FAIL;
        ::dlclose(module);
        return hr;
    }
    qvtest::TempDir m_dir;
};

TEST_F(ClassCreation, CreatesAClassItsModuleRegistered)
{
    ICounter* counter = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                               reinterpret_cast<void**>(&counter)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
    // The first attempt must fail for lack of a registry entry, which shows that this success
    // comes from DllRegisterServer.
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&counter)), S_OK);
    LONG value = 0;
    EXPECT_EQ(counter->Increment(&value), S_OK);
    EXPECT_EQ(counter->Increment(&value), S_OK);
    EXPECT_EQ(value, 2);
    IUnknown* unknown = nullptr;
    // The class is registered but does not offer IStream, so the error is about the interface and
    // not the class.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IStream,
                               reinterpret_cast<void**>(&unknown)),
              E_NOINTERFACE);
    counter->Release();
    // With the last counter released, the module may be unloaded here, before it is called again
    // to unregister.
    CoFreeUnusedLibraries();

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"QvTest.Counter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCounter);
    // Cleared so that the result of the lookup above can't pass for this one.
    clsid = CLSID{};
    EXPECT_EQ(CLSIDFromProgID(u"QvTest.Counter", &clsid), S_OK); // through CurVer
    EXPECT_EQ(clsid, CLSID_TestCounter);
    EXPECT_EQ(CLSIDFromString(u"QvTest.Counter.1", &clsid), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Thing", &clsid), CO_E_CLASSSTRING);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCounter, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"QvTest.Counter.1");
    CoTaskMemFree(progId);

    ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                               reinterpret_cast<void**>(&counter)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(ClassCreation, MissingModuleAndMissingEntryPoint)
{
    const CLSID a = qvcom::ParseGuidLiteral("11111111-2222-3333-4444-555555555555");
    const CLSID b = qvcom::ParseGuidLiteral("11111111-2222-3333-4444-555555555556");
    // Writes the unnamed default value of InprocServer32, the module to load. The size is in bytes
    // with the terminator: nosuchmodule.dll has 16 units, so (16 + 1) * 2 = 34. ASSERT_EQ needs a
    // function returning void, which this lambda is.
    auto reg = [](const CLSID& c, const char16_t* module) {
        HKEY key = nullptr;
        std::u16string path = u"CLSID\\" + qvcom::GuidToString(c) + u"\\InprocServer32";
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string v = module;
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD((v.size() + 1) * 2));
        RegCloseKey(key);
    };
    reg(a, u"nosuchmodule.dll");
    reg(b, u"platform_win.dll"); // loads, but serves no classes
    IUnknown* p = nullptr;
    EXPECT_EQ(CoCreateInstance(a, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p)),
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(CoCreateInstance(b, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p)),
              CO_E_ERRORINDLL);
}

// A class object the program registers itself wins over the registry and goes on revoking.
TEST_F(ClassCreation, RegisteredClassObject)
{
    // Lives on the stack, so Release counts and never deletes; refs starts at 1 for the test
    // itself. CreateInstance hands out the factory as the new object, which is enough to see that
    // it was asked and keeps all references in one count.
    struct Factory final : IClassFactory {
        ULONG refs = 1;
        int created = 0;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown || riid == IID_IClassFactory) {
                *ppv = this;
                ++refs;
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
        STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
        {
            ++created;
            return QueryInterface(riid, ppv);
        }
        STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    } factory;
    const CLSID clsid = qvcom::ParseGuidLiteral("aaaaaaaa-2222-3333-4444-555555555555");
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // One reference for the test and one for the registration.
    EXPECT_EQ(factory.refs, 2u);
    IUnknown* p = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)), S_OK);
    EXPECT_EQ(factory.created, 1);
    p->Release();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    // Back to 1 means the creation, the caller's pointer and the registration all gave back what
    // they took.
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)),
              REGDB_E_CLASSNOTREG);
}

TEST(Guid, ParsesAndPrintsBracedText)
{
    const GUID g = qvcom::ParseGuidLiteral("00020820-0000-0000-c000-000000000046");
    OLECHAR buf[39];
    // 38 characters with braces and hyphens plus the terminator make 39, so a buffer of 38 is too
    // small and the call returns 0. The text comes out in upper case although the literal is in
    // lower case.
    ASSERT_EQ(StringFromGUID2(g, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), u"{00020820-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
    CLSID back{};
    EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
    EXPECT_EQ(back, g);
    EXPECT_EQ(CLSIDFromString(u"{00020820-0000-0000-c000-00000000004}", &back), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"{00020820-0000-0000-c000-00000000004g}", &back), CO_E_CLASSSTRING);
    IID iid{};
    EXPECT_EQ(IIDFromString(u"{0000000C-0000-0000-C000-000000000046}", &iid), S_OK);
    EXPECT_EQ(iid, IID_IStream);
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(IID_IStorage, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{0000000B-0000-0000-C000-000000000046}");
    CoTaskMemFree(text);
    GUID a{}, b{};
    CoCreateGuid(&a);
    CoCreateGuid(&b);
    EXPECT_NE(a, b);
}

TEST(ComLibrary, InitialisationCountsAndTaskMemory)
{
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // S_FALSE means already initialised, but it still counts, so two CoUninitialize calls must
    // follow.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    void* p = CoTaskMemAlloc(16);
    ASSERT_NE(p, nullptr);
    p = CoTaskMemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
    IMalloc* m = nullptr;
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &m), S_OK);
    void* q = m->Alloc(10);
    m->Free(q);
    m->Release();
}

} // namespace

namespace {

// The short and application names come from AuxUserType, else the class's full name.
TEST_F(ClassCreation, UserTypeNamesFromTheRegistry)
{
    const CLSID c = qvcom::ParseGuidLiteral("11111111-2222-3333-4444-555555555557");
    // sub is appended to the class key, so an empty one sets the class's own default value, its
    // full name.
    auto set = [&](const std::u16string& sub, const std::u16string& value) {
        HKEY key = nullptr;
        const std::u16string path = u"CLSID\\" + qvcom::GuidToString(c) + sub;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
        RegCloseKey(key);
    };
    auto name = [&](DWORD form) {
        LPOLESTR text = nullptr;
        const HRESULT hr = OleRegGetUserType(c, form, &text);
        std::u16string out = SUCCEEDED(hr) && text ? std::u16string(text) : std::u16string(u"(none)");
        CoTaskMemFree(text);
        return out;
    };
    // A pointer that is not null, so the check below proves the failing call cleared it.
    LPOLESTR none = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(OleRegGetUserType(c, USERCLASSTYPE_SHORT, &none), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(OleRegGetUserType(c, USERCLASSTYPE_SHORT, nullptr), E_INVALIDARG);
    set(u"", u"Test Full Name");
    EXPECT_EQ(name(USERCLASSTYPE_FULL), u"Test Full Name");
    EXPECT_EQ(name(USERCLASSTYPE_SHORT), u"Test Full Name") << "no short name: the full one";
    set(u"\\AuxUserType\\2", u"Short");
    set(u"\\AuxUserType\\3", u"Program");
    // Subkey 2 holds the short name and 3 the application name; the full name is still the class
    // key's value, unchanged by either.
    EXPECT_EQ(name(USERCLASSTYPE_SHORT), u"Short");
    EXPECT_EQ(name(USERCLASSTYPE_APPNAME), u"Program");
    EXPECT_EQ(name(USERCLASSTYPE_FULL), u"Test Full Name");
}

} // namespace

TEST_F(ClassCreation, AClassTreatedAsAnotherIsServedByIt)
{
    const CLSID older = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    CLSID seen{};
    EXPECT_EQ(CoGetTreatAsClass(older, &seen), S_FALSE);
    EXPECT_EQ(seen, older);
    ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
    ASSERT_EQ(CoTreatAsClass(older, CLSID_TestCounter), S_OK);
    EXPECT_EQ(CoGetTreatAsClass(older, &seen), S_OK);
    EXPECT_EQ(seen, CLSID_TestCounter);
    ICounter* counter = nullptr;
    // older has no server entry of its own, so this can succeed only by following the link to
    // CLSID_TestCounter.
    ASSERT_EQ(CoCreateInstance(older, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&counter)), S_OK);
    counter->Release();
    // Treating a class as itself, or as no class, ends the emulation.
    for (const CLSID& back : {older, CLSID{}}) {
        // The link is made anew in each pass, as the pass before removed it.
        ASSERT_EQ(CoTreatAsClass(older, CLSID_TestCounter), S_OK);
        ASSERT_EQ(CoTreatAsClass(older, back), S_OK);
        EXPECT_EQ(CoGetTreatAsClass(older, &seen), S_FALSE);
        EXPECT_EQ(CoCreateInstance(older, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&counter)), REGDB_E_CLASSNOTREG);
    }
    CoFreeUnusedLibraries();
    ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
}
