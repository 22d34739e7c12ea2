/*
 * Checks the macro store document, the global macros object and the names and type libraries that
 * object offers to scripts. The first two tests work without an application object; the last one
 * supplies CLibraryApp, with and without a type library of its own. OnInitInstance enters the
 * global object in the static CMFNamedObjectsMap and OnExitInstance takes it out again, so each
 * pass has to call both.
 */
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/macros/GlobalMacros.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// {11111111-2222-3333-4444-555555555555}
constexpr GUID kProgramLibrary = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Reports version 9.3 for its library on purpose: the test expects 5.0, which shows that the
// program's own numbers are not used. Without a library it returns an empty GUID.
class CLibraryApp : public CQVApp {
public:
    explicit CLibraryApp(bool withLibrary) : m_withLibrary(withLibrary) { m_pszAppName = u"QvCoreMacroTest"; }
    GUID GetApplicationLibraryIID(WORD* pMajor, WORD* pMinor) override
    {
        if (pMajor)
            *pMajor = 9;
        if (pMinor)
            *pMinor = 3;
        return m_withLibrary ? kProgramLibrary : GUID{};
    }

private:
    bool m_withLibrary;
};

TEST(GlobalMacros, MacroStoreIsTitledFlaggedAndKeepsItsCollection)
{
    CQVMacroDoc doc;
    EXPECT_EQ(doc.GetTitle(), u".Global!!");
    EXPECT_TRUE(doc.IsVisible());
    EXPECT_TRUE(doc.IsMultiAppGlobal());
    EXPECT_FALSE(doc.IsGlobal());
    // A null title is ignored and the present one stays.
    doc.SetTitle(nullptr);
    EXPECT_EQ(doc.GetTitle(), u".Global!!");
    doc.SetTitle(u"Shared");
    EXPECT_EQ(doc.GetTitle(), u"Shared");

    doc.CreateDefaultCollections(QVMACROMODULE_TYPE(4));
    CMFMacroModuleCollection* first = doc.GetMacroModules();
    ASSERT_NE(first, nullptr);
    // Setting a null collection reports success but leaves the existing one in place.
    EXPECT_TRUE(doc.SetMacroCollection(nullptr));
    EXPECT_EQ(doc.GetMacroModules(), first);

    CQVGlobalMacros global;
    EXPECT_EQ(global.GetTitle(), u"Application");
    EXPECT_TRUE(global.IsVisible());
    EXPECT_TRUE(global.IsGlobal());
}

TEST(GlobalMacros, NamedObjectsByNameInAnyCase)
{
    // The whole name has to match, in any case: Form and Formss, one letter short of or beyond
    // Forms, give 0 like any unknown name.
    struct Case {
        const char16_t* name;
        int number;
    } cases[] = {{u"RunMacro", 4}, {u"windows", 1}, {u"FORMS", 2}, {u"ReturnVal", 3},
                 {u"Form", 0},     {u"Formss", 0},  {u"", 0},       {u"Application", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CQVGlobalMacros::AutoObjectNameToInt(c.name), c.number) << qvwin::ToUtf8(c.name);

    CQVGlobalMacros global;
    CStringArray plain, sources;
    // The names come in two lists: ReturnVal goes to the second, the other three to the first in
    // the order of their numbers 1, 2 and 4.
    EXPECT_EQ(global.GetGlobalAutoObjects(&global, plain, sources), 0);
    ASSERT_EQ(plain.GetSize(), 3);
    EXPECT_EQ(plain[0], u"Windows");
    EXPECT_EQ(plain[1], u"Forms");
    EXPECT_EQ(plain[2], u"RunMacro");
    ASSERT_EQ(sources.GetSize(), 1);
    EXPECT_EQ(sources[0], u"ReturnVal");

    // A missing out pointer is refused even for a known name.
    EXPECT_EQ(global.GetGlobalAutoObjectIUnknown(&global, u"Windows", 0, nullptr), E_POINTER);
    // Starts as a non-null dummy, so that the check below proves a failed lookup sets it to null.
    IUnknown* out = reinterpret_cast<IUnknown*>(uintptr_t(1));
    EXPECT_EQ(global.GetGlobalAutoObjectIUnknown(&global, u"Form", 0, &out), CO_E_OBJNOTREG);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(global.GetGlobalAutoObjectIUnknown(&global, u"returnVAL", 0, &out), S_OK);
    ASSERT_NE(out, nullptr);
    // The lookup hands over a reference, which the caller has to release.
    out->Release();
    // Without a program the application object is not there either.
    EXPECT_EQ(global.GetApplicationObject(&out), CO_E_OBJNOTREG);
}

TEST(GlobalMacros, TypeLibrariesAreOneOrTwoAlwaysVersionFive)
{
    for (bool withLibrary : {false, true}) {
        // The global object is not given the program, so the program has to exist before
        // OnInitInstance asks for its library.
        CLibraryApp app(withLibrary);
        CQVGlobalMacros global;
        EXPECT_EQ(global.OnInitInstance(), 1);
        // The map holds the interface pointer, so the object is converted to that base before the
        // addresses are compared.
        EXPECT_EQ(CMFNamedObjectsMap::GetIMFNamedObjects(), static_cast<IMFNamedObjects*>(&global));
        const std::vector<ClassLibraryGUID>& libraries = CMFNamedObjectsMap::GetTypeLibrariesForTesting();
        ASSERT_EQ(libraries.size(), withLibrary ? 2u : 1u);
        EXPECT_EQ(libraries[0].libid.Data1, 0xB8D7BAE1u);
        EXPECT_EQ(libraries[0].wMajor, 5);
        EXPECT_EQ(libraries[0].wMinor, 0);
        if (withLibrary) {
            EXPECT_EQ(std::memcmp(&libraries[1].libid, &kProgramLibrary, sizeof(GUID)), 0);
            EXPECT_EQ(libraries[1].wMajor, 5);
            EXPECT_EQ(libraries[1].wMinor, 0);
        }
        EXPECT_EQ(global.OnExitInstance(), 1);
        EXPECT_EQ(CMFNamedObjectsMap::GetIMFNamedObjects(), nullptr);
        EXPECT_EQ(global.GetMacroModules(), nullptr);
    }
}

} // namespace
