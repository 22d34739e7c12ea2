// The server registered in a private registry and reached through COM by ProgID.
#include "servers/qvchart/public/QVChart.h"

#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

namespace {

using DllFn = HRESULT (*)();

// Gives each test a registry directory of its own. QV_CONFIG_DIR is set before COM starts and the
// module loads, and TearDown goes the other way: module, COM, variable, directory.
class ServerModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // The process id and a random number keep test runs at the same time out of each other's
        // registry.
        dir = std::filesystem::temp_directory_path() /
              ("qvchart_reg_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        module = LoadLibraryW(u"qvchart");
        ASSERT_TRUE(module);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, so the module may never have been
        // loaded.
        if (module)
            FreeLibrary(module);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    // Looks the export up by name on each call. A missing export gives E_FAIL, which fails the
    // caller's check instead of jumping through a null pointer.
    HRESULT Call(const char* name)
    {
        auto fn = reinterpret_cast<DllFn>(GetProcAddress(module, name));
        return fn ? fn() : E_FAIL;
    }
    // Reads a string below HKEY_CLASSES_ROOT, the key's default value when `name` is null.
    // "<missing>" means that the key could not be opened, "<no value>" that the key is there but
    // the query failed; the tests rely on the difference.
    std::u16string Value(const char16_t* key, const char16_t* name = nullptr)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return u"<missing>";
        // Zeroed, so that a shorter string stored without its terminator still ends. A value over
        // 2048 bytes does not fit and reads as "<no value>".
        char16_t buf[1024] = {};
        DWORD size = sizeof buf, type = 0;
        LSTATUS rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
    }
    std::filesystem::path dir;
    HMODULE module = nullptr;
};

TEST_F(ServerModule, RegistersTwiceAndResolvesBothProgIds)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    // Registering over existing keys has to succeed as well.
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    // The ProgIDs with and without a version number have to lead to the same class.
    const std::pair<const char16_t*, CLSID> progIds[] = {
        {u"Qvchart.QVChart.5", CLSID_QVChart},
        {u"Qvchart.QVChart", CLSID_QVChart},
        {u"Qvchart.DataSource.5", CLSID_QVDataSource},
        {u"Qvchart.DataSource", CLSID_QVDataSource},
    };
    for (auto [progId, clsid] : progIds) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(progId, &found), S_OK);
        EXPECT_EQ(found, clsid);
    }
    const char16_t* chartKey = u"CLSID\\{5BB9831C-F0A8-4afe-9110-AC802D69949B}";
    EXPECT_EQ(Value((std::u16string(chartKey) + u"\\MiscStatus").c_str()), u"0");
    EXPECT_EQ(Value((std::u16string(chartKey) + u"\\MiscStatus\\1").c_str()), u"131473");
    EXPECT_EQ(Value((std::u16string(chartKey) + u"\\Version").c_str()), u"5.0");
    EXPECT_EQ(Value((std::u16string(chartKey) + u"\\InprocServer32").c_str(), u"ThreadingModel"), u"Apartment");
    char16_t path[4096] = {};
    GetModuleFileNameW(module, path, 4096);
    // The path depends on where the module was loaded from, so the expected text is built from the
    // module itself.
    EXPECT_EQ(Value((std::u16string(chartKey) + u"\\ToolboxBitmap32").c_str()), std::u16string(path) + u", 103");
    // This key counts by being there: it exists but has no default value.
    EXPECT_EQ(Value(u"Qvchart.QVChart.5\\Insertable"), u"<no value>");

    ASSERT_EQ(Call("DllUnregisterServer"), S_OK);
    CLSID gone{};
    EXPECT_NE(CLSIDFromProgID(u"Qvchart.QVChart.5", &gone), S_OK);
    EXPECT_EQ(Value(chartKey), u"<missing>");
    // Unregistering removes the server's own keys but leaves the CLSID key, which is the common
    // parent of all registered classes.
    EXPECT_NE(Value(u"CLSID"), u"<missing>");
}

TEST_F(ServerModule, DataSourceComesByProgIdAndHoldsTheModule)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Qvchart.DataSource", &clsid), S_OK);
    IQVDataSource* ds = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource, reinterpret_cast<void**>(&ds)),
              S_OK);
    // A living object keeps the module loaded: the answer turns to S_OK only after both the range
    // and its source are released.
    EXPECT_EQ(Call("DllCanUnloadNow"), S_FALSE);
    // Sub-ranges are made through the same registration.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 4;
    ds->SetValue(0, 0, v);
    IQVDataSource* part = nullptr;
    ASSERT_EQ(ds->SubRange(0, 0, 1, 1, &part), S_OK);
    ASSERT_TRUE(part);
    part->Release();
    ds->Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
    // Without the drawing server the chart is not made: its class object's failure comes back.
    IUnknown* chart = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&chart)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(chart, nullptr);
    // The failed creation must not leave a count behind that would hold the module for good.
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
    Call("DllUnregisterServer");
}

TEST_F(ServerModule, TypeLibraryDescribesTheDataSource)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    ITypeLib* lib = nullptr;
    // The library is looked up in the registry by its id, version 5.0 and locale 1033 (US
    // English), so this works only after registration.
    ASSERT_EQ(LoadRegTypeLib(LIBID_QVCHARTLib, 5, 0, 1033, &lib), S_OK);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(DIID__IQVDataSourceEvents, &info), S_OK);
    if (info)
        info->Release();
    // Reset, so that a failed second lookup does not release the first type info again.
    info = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_IQVDataSource, &info), S_OK);
    if (info)
        info->Release();
    lib->Release();
    Call("DllUnregisterServer");
}

} // namespace

namespace {

// Runs the registration script directly, since the path under test belongs to no real module.
// Registry scripts put strings in single quotes, so the apostrophe in "it's" could end the string
// early and cut the path short.
TEST(ServerModulePath, AQuoteInTheServersPathIsRegisteredAsItIs)
{
    std::random_device rd;
    auto root = std::filesystem::temp_directory_path() / ("qvchart_q_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(root);
    ::setenv("QV_CONFIG_DIR", root.c_str(), 1);
    std::ifstream in(std::filesystem::path(qv_source_root) / "servers/qvchart/server/registry/102.rgs");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A script that could not be opened also reads as empty and stops the test here.
    ASSERT_FALSE(script.empty());
    const std::u16string path = u"/opt/it's here/libqvchart.so";
    // The map holds bare pointers, so `path` has to outlive the call; the null pair ends the list.
    const ATL::_ATL_REGMAP_ENTRY map[] = {{u"MODULE", path.c_str()}, {nullptr, nullptr}};
    // Each byte of the script becomes one UTF-16 unit, which is right for ASCII text only.
    ASSERT_EQ(ATL::AtlUpdateRegistryFromScript(std::u16string(script.begin(), script.end()), TRUE, map), S_OK);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{7A3B3C43-18E4-46b2-A083-D0ABC97A75C6}\\InprocServer32", 0,
                            KEY_READ, &k),
              ERROR_SUCCESS);
    char16_t buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    EXPECT_EQ(RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(std::u16string(buf), path);
    ::unsetenv("QV_CONFIG_DIR");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace

namespace {

TEST(ServerModuleVersion, TheServerCarriesVersionFive)
{
    HMODULE module = LoadLibraryW(u"qvchart");
    ASSERT_TRUE(module);
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_TRUE(res);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    const DWORD size = SizeofResource(module, res);
    // The fixed part is 52 bytes long and starts at 40, so it ends at 92; this check keeps the
    // copy below inside the resource.
    ASSERT_GT(size, 92u);
    // Header (6 bytes), "VS_VERSION_INFO" with its zero (32 bytes), padding to 40: the fixed part.
    DWORD fixed[4] = {};
    std::memcpy(fixed, bytes + 40, sizeof fixed);
    EXPECT_EQ(fixed[0], 0xFEEF04BDu);
    // The high half of this number is the major version and the low half the minor one: 0x0005 and
    // 0x0000 make 5.0.
    EXPECT_EQ(fixed[2], 0x00050000u);
    // Takes the whole block as UTF-16 with its length given, so the search runs on past the zeros
    // between the entries.
    std::u16string text(reinterpret_cast<const char16_t*>(bytes), size / 2);
    EXPECT_NE(text.find(u"Orvanta Chart"), std::u16string::npos);
    // `bytes` points into the module's resource, so the module is freed only after the last read.
    FreeLibrary(module);
}

} // namespace
