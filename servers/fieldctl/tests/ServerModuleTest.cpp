// The module registered in a private registry: its classes, ProgIDs and type library, and
// their removal.
#include "servers/fieldctl/tests/FieldTestSupport.h"

#include "platform/com/TypeLib.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Resource.h"
#include "platform/win/Version.h"

#include <string>
#include <vector>

namespace {

using fieldtest::ModuleFixture;

// Checks what the module writes to the registry, what it removes again, and what it hands out
// through its exported functions. Value and Key reduce a registry lookup to a string, with
// "<missing>" and "<no value>" standing for an absent key or value, so absence can be compared
// like any other result. The tests that need registration call DllRegisterServer themselves, since
// the fixture here adds nothing to ModuleFixture. The version and class factory tests work on the
// loaded module directly, without registering it.
std::u16string Value(const std::u16string& key, const char16_t* name = nullptr)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return u"<missing>";
    char16_t buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    // A null name reads the key's default value. The size is in bytes, and the zeroed buffer keeps
    // short values terminated; a value that does not fit fails the call and reads as "<no value>".
    LSTATUS rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
}

std::u16string Key(REFGUID id) { return u"CLSID\\" + qvcom::GuidToString(id); }

struct PageRow {
    const CLSID* clsid;
    const char16_t* typeName;
};
const PageRow kPages[] = {
    {&CLSID_FPPControlType, u"Control Type"}, {&CLSID_FPPFormula, u"Formula"},
    {&CLSID_FPPAlignment, u"Alignment"},      {&CLSID_FPPBorder, u"Border"},
    {&CLSID_FPPFont, u"Font"},                {&CLSID_FPPDrawStyle, u"Draw Style"},
};

class ServerModule : public ModuleFixture {};

TEST_F(ServerModule, RegistersTwiceIntoOneConsistentSetAndUnregistersIt)
{
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    // The second call must succeed over the entries of the first; the checks below then look at
    // the result of both.
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);

    char16_t path[4096] = {};
    GetModuleFileNameW(module, path, 4096);
    const std::u16string control = Key(CLSID_QvFieldCtl);
    EXPECT_EQ(Value(control), u"QvField Control");
    EXPECT_EQ(Value(control + u"\\InprocServer32"), path);
    // With no ThreadingModel, COM creates the object in the process's main single-threaded
    // apartment.
    EXPECT_EQ(Value(control + u"\\InprocServer32", u"ThreadingModel"), u"<no value>");
    EXPECT_EQ(Value(control + u"\\ProgID"), u"FIELDCTL.QvFieldCtrl.1");
    // The status bits are stored in decimal: 131473 is 0x20191, the number GetMiscStatus returns
    // in the last test. The two must change together.
    EXPECT_EQ(Value(control + u"\\MiscStatus\\1"), u"131473");
    EXPECT_EQ(Value(control + u"\\ToolboxBitmap32"), std::u16string(path) + u", 5751");
    EXPECT_EQ(Value(control + u"\\TypeLib"), qvcom::GuidToString(LIBID_FIELDCTLLib));
    EXPECT_EQ(Value(control + u"\\Version"), u"1.0");
    EXPECT_EQ(Value(control + u"\\Insertable"), u"");
    EXPECT_EQ(Value(u"FIELDCTL.QvFieldCtrl.1\\CLSID"), qvcom::GuidToString(CLSID_QvFieldCtl));
    for (const PageRow& p : kPages) {
        EXPECT_EQ(Value(Key(*p.clsid)), p.typeName);
        EXPECT_EQ(Value(Key(*p.clsid) + u"\\InprocServer32"), path);
    }
    // The type library by the version the control loads.
    ITypeLib* lib = nullptr;
    // LoadRegTypeLib goes through the registry, so success proves the library's entries as well as
    // the file behind them.
    ASSERT_EQ(LoadRegTypeLib(LIBID_FIELDCTLLib, FIELDCTL_TLB_MAJOR, FIELDCTL_TLB_MINOR, 1033, &lib), S_OK);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(DIID_QVFieldEvents, &info), S_OK);
    if (info)
        info->Release();
    lib->Release();

    ASSERT_EQ(Call("DllUnregisterServer"), S_OK);
    EXPECT_EQ(Value(u"TypeLib\\" + qvcom::GuidToString(LIBID_FIELDCTLLib)), u"<missing>");
    EXPECT_EQ(Value(control), u"<missing>");
    EXPECT_EQ(Value(u"FIELDCTL.QvFieldCtrl.1"), u"<missing>");
    for (const PageRow& p : kPages)
        EXPECT_EQ(Value(Key(*p.clsid)), u"<missing>");
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(Call("DllUnregisterServer"), S_OK);
}

TEST_F(ServerModule, CarriesItsVersionAndManifest)
{
    char16_t path[4096] = {};
    GetModuleFileNameW(module, path, 4096);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    // The pointer returned leads into `block`, which must stay alive and unresized while `fixed`
    // and `value` are in use.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00050000u);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(108u << 16 | 971u));
    // The block name is language 0409, US English, followed by code page 04b0, which is 1200,
    // Unicode.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"5.0.108.971");

    // Resource ID 2 is the one Windows uses for a DLL's manifest; an executable's is 1.
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(2), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    // Resource data has no terminating zero, so the length is taken from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    EXPECT_NE(text.find("Microsoft.VC80.CRT"), std::string::npos);
    EXPECT_NE(text.find("Microsoft.VC80.MFC"), std::string::npos);
}

TEST_F(ServerModule, ATypeLibraryThatCannotBeRegisteredStopsBeforeAnyClass)
{
    // Makes the type library step fail. The setting is put back to 0 straight after the call, and
    // the check between is an EXPECT, so the reset runs even if that check fails.
    RegistryFailNthFileStepForTesting(1);
    EXPECT_EQ(Call("DllRegisterServer"), HRESULT(SELFREG_E_TYPELIB));
    RegistryFailNthFileStepForTesting(0);
    EXPECT_EQ(Value(Key(CLSID_QvFieldCtl)), u"<missing>");
    for (const PageRow& p : kPages)
        EXPECT_EQ(Value(Key(*p.clsid)), u"<missing>");
}

TEST_F(ServerModule, HandsOutTheControlOnlyAndHoldsTheModuleWhileItLives)
{
    auto getClassObject =
        reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_TRUE(getClassObject);
    IClassFactory* cf = nullptr;
    // A class this module does not serve must be refused by the module itself.
    EXPECT_EQ(getClassObject(CLSID_FileMoniker, IID_IClassFactory, reinterpret_cast<void**>(&cf)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_QvFieldCtl, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IUnknown* unk = nullptr;
    // Any non-null outer object will do, because the factory has to refuse it. The interface asked
    // for is IUnknown, the one COM allows with aggregation, so the refusal can be due only to the
    // outer object.
    IUnknown* outer = reinterpret_cast<IUnknown*>(cf);
    EXPECT_EQ(cf->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&unk)), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(cf->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&unk)), S_OK);
    // The factory goes first, so that the S_FALSE below is owed to the living control and not to a
    // held factory.
    cf->Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_FALSE);
    CLSID clsid{};
    auto* obj = fieldtest::Query<IOleObject>(unk, IID_IOleObject);
    obj->GetUserClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_QvFieldCtl);
    DWORD misc = 0;
    obj->GetMiscStatus(DVASPECT_CONTENT, &misc);
    EXPECT_EQ(misc, 0x20191u);
    LPOLESTR type = nullptr;
    ASSERT_EQ(obj->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(std::u16string(type), u"QvField Control");
    CoTaskMemFree(type);
    SIZEL extent{};
    obj->GetExtent(DVASPECT_CONTENT, &extent);
    // Extents are in hundredths of a millimetre: at 96 dots per inch, 130 * 2540 / 96 = 3439.6 and
    // 30 * 2540 / 96 = 793.75, rounded to 3440 and 794.
    EXPECT_EQ(extent.cx, 3440); // 130 by 30 pixels
    EXPECT_EQ(extent.cy, 794);
    obj->Release();
    unk->Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
}

} // namespace
