// The filter module registered in a private registry and its classes reached through COM.
#include "servers/pptconv/public/Pptconv.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

using DllFn = HRESULT (*)();

// Gives each test its own registry directory and a loaded module, and takes both down afterwards.
// The tests drive registration through the module's exported functions, then check the result from
// outside, by reading keys and by creating objects through COM.
class PptconvModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Process id and random number keep test processes running at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("pptconv_reg_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        // The directory and QV_CONFIG_DIR come first, so COM and the module start with the private
        // setting in place.
        CoInitialize(nullptr);
        module = LoadLibraryW(u"pptconv");
        ASSERT_TRUE(module);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when module is still null.
        if (module)
            FreeLibrary(module);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
    // An export that cannot be found becomes E_FAIL, so the caller's comparison fails instead of a
    // null pointer being called.
    HRESULT Call(const char* name)
    {
        auto fn = reinterpret_cast<DllFn>(GetProcAddress(module, name));
        return fn ? fn() : E_FAIL;
    }
    // Tells a missing key from a key without the value, by two marker strings. A null name reads
    // the key's default value.
    std::u16string Value(const std::u16string& key, const char16_t* name = nullptr)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return u"<missing>";
        char16_t buf[1024] = {};
        // The size is in bytes, 2048 here, not in characters.
        DWORD size = sizeof buf, type = 0;
        LSTATUS rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
    }
    std::filesystem::path dir;
    HMODULE module = nullptr;
};

TEST_F(PptconvModule, RegistersTheThreeClassesAndUnregistersThem)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    // Registering again over existing keys must succeed too.
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    struct Class {
        const char16_t* progId;
        CLSID clsid;
        const char16_t* key;
        const char16_t* description;
    };
    const Class classes[] = {
        {u"Pptconv.QVPPTImport", CLSID_QVPPTImport, u"CLSID\\{C67C6C46-58B8-441B-BA06-4BB172712D90}", u"QVPPTImport Class"},
        {u"Pptconv.QVPPTExport", CLSID_QVPPTExport, u"CLSID\\{DA885EA1-8E82-4415-875F-AB744F208518}", u"QVPPTExport Class"},
        {u"Pptconv.DrawingsImpEx", CLSID_DrawingsImpEx, u"CLSID\\{3DC60B4D-D1B1-4970-AC80-7FADBFD4900E}", u"DrawingsImpEx Class"},
    };
    for (const Class& c : classes) {
        // The plain name and the one ending in .5 must both lead to the same class.
        for (std::u16string id : {std::u16string(c.progId), std::u16string(c.progId) + u".5"}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(id.c_str(), &found), S_OK);
            EXPECT_EQ(found, c.clsid);
        }
        std::u16string key = c.key;
        EXPECT_EQ(Value(key), c.description);
        EXPECT_EQ(Value(key + u"\\ProgID"), std::u16string(c.progId) + u".5");
        EXPECT_EQ(Value(key + u"\\VersionIndependentProgID"), c.progId);
        EXPECT_EQ(Value(key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
        EXPECT_EQ(Value(key + u"\\TypeLib"), u"{EFDCDB44-1CFD-4715-A8C2-117D6C460557}");
        // Checks for the key alone: one without a default value yields the other marker and
        // passes.
        EXPECT_NE(Value(key + u"\\Programmable"), u"<missing>");
        EXPECT_EQ(Value(std::u16string(c.progId) + u"\\CurVer"), std::u16string(c.progId) + u".5");
    }
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_PPTCONVLib, 5, 0, 1033, &lib), S_OK);
    ITypeInfo* info = nullptr;
    for (const IID& iid : {IID_IQVPPTImport, IID_IQVPPTExport, IID_IDrawingsImpEx, IID_IQVImpExDrawingGroup,
                           IID_IQVImpExDrawingGroupContainer, IID_IQVPPTText, IID_IQVPPTImpExDocument,
                           IID_IQVPPTImpExSlide, IID_IQVPPTFonts, IID_IQVPPTTextStyle}) {
        // Cleared in each round, so a failed lookup cannot release the previous round's pointer
        // again.
        info = nullptr;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(iid, &info), S_OK);
        if (info)
            info->Release();
    }
    lib->Release();

    ASSERT_EQ(Call("DllUnregisterServer"), S_OK);
    CLSID gone{};
    EXPECT_NE(CLSIDFromProgID(u"Pptconv.QVPPTImport", &gone), S_OK);
    EXPECT_EQ(Value(classes[0].key), u"<missing>");
    // Unregistering may remove the module's own entries but must leave the shared CLSID root
    // standing.
    EXPECT_NE(Value(u"CLSID"), u"<missing>");
}

TEST_F(PptconvModule, ObjectsComeByProgIdAndHoldTheModule)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Pptconv.DrawingsImpEx", &clsid), S_OK);
    IDrawingsIO* io = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    // A living object keeps the module in use. Both io and clip have to be released before the
    // answer turns to S_OK.
    EXPECT_EQ(Call("DllCanUnloadNow"), S_FALSE);
    IDrawingsImpEx* clip = nullptr;
    EXPECT_EQ(io->QueryInterface(IID_IDrawingsImpEx, reinterpret_cast<void**>(&clip)), S_OK);
    EXPECT_EQ(io->Load(nullptr, nullptr, 0), E_INVALIDARG);
    clip->Release();
    io->Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);

    IQVPPTImport* imp = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_QVPPTImport, nullptr, CLSCTX_INPROC_SERVER, IID_IQVPPTImport,
                               reinterpret_cast<void**>(&imp)),
              S_OK);
    IQVPPTExport* exp = nullptr;
    // Import and export are separate classes, so the importer must not answer for the export
    // interface.
    EXPECT_EQ(imp->QueryInterface(IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), E_NOINTERFACE);
    // Must come before TearDown frees the library, because the object's code lives there.
    imp->Release();
    Call("DllUnregisterServer");
}

} // namespace
