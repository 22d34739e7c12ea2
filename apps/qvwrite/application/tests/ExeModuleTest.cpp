// The program's COM registration: "RegServer" and "UnregServer" add and remove the AppID and
// the classes of the object map and end the program; an ordinary start makes the classes'
// objects available until exit.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/ExeModule.h"
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"

#include "platform/com/ObjBase.h"

namespace {

// {B0C1D2E3-0001-4A5B-8C9D-0E1F2A3B4C5D}
const CLSID CLSID_WriteTestObject = {0xB0C1D2E3, 0x0001, 0x4A5B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

// Stands in for the program's automation classes.
class CWriteTestObject : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                         public ATL::CComCoClass<CWriteTestObject, &CLSID_WriteTestObject>,
                         public IUnknown {
public:
    // The display name ends up as the default value of the versioned ProgID key, which is what
    // ClassRegistered reads back.
    DECLARE_REGISTRY(CWriteTestObject, u"QvWriteTest.Object.1", u"QvWriteTest.Object", u"Test object",
                     THREADFLAGS_APARTMENT)
    BEGIN_COM_MAP(CWriteTestObject)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
};

// The macros build a static array closed by an end entry, so the map can be handed over as a plain
// pointer and walked without a count.
BEGIN_OBJECT_MAP(TestObjectMap)
OBJECT_ENTRY(CLSID_WriteTestObject, CWriteTestObject)
END_OBJECT_MAP()

class ExeModuleTest : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The map pointer is static and outlives this fixture. It is saved here so that tests in
        // the same process which rely on the program's own classes, such as ProgramClassesTest,
        // find it again.
        m_saved = CExeModule::s_pObjectMap;
        // The swap has to happen before a test calls Start, because registration takes its classes
        // from the map during the start.
        CExeModule::s_pObjectMap = TestObjectMap;
    }
    void TearDown() override
    {
        CExeModule::s_pObjectMap = m_saved;
        AppFixture::TearDown();
    }
    static bool ClassRegistered()
    {
        // A null value name reads the key's default value. For a key that does not exist ReadValue
        // gives "<no key>", so the comparison is then false rather than an error.
        return qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"QvWriteTest.Object.1", nullptr) == CString(u"Test object");
    }
    static bool AppIdRegistered()
    {
        return qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"AppID\\{5945EB51-062E-44a4-8091-0500C3E788EF}", nullptr) ==
               CString(u"Qvwrite");
    }
    ATL::_ATL_OBJMAP_ENTRY* m_saved = nullptr;
};

TEST_F(ExeModuleTest, RegServerAndUnregServerAddAndRemoveTheClassesAndEndTheProgram)
{
    // Preset to the opposite of the expected result, so the check below passes only if Start
    // really stores FALSE.
    BOOL started = TRUE;
    auto app = Start({u"/RegServer"}, &started);
    EXPECT_FALSE(started);
    // Read before Finish: the keys have to be written during the start itself, not on the way out.
    EXPECT_TRUE(ClassRegistered());
    EXPECT_TRUE(AppIdRegistered());
    EXPECT_EQ(steps.back(), "framework started"); // nothing after the module's start
    Finish(*app);
    // In an assignment the right side runs first, so without this reset the second Start would
    // create its application while the first one still exists.
    app.reset(); // one application object at a time

    // The switch is written with a dash and in lower case here, against a slash and mixed case
    // above, so both spellings are covered.
    app = Start({u"-unregserver"}, &started);
    EXPECT_FALSE(started);
    // Absence proves removal only because the checks after the first start saw the same keys
    // present. The two halves depend on each other and must stay in this order.
    EXPECT_FALSE(ClassRegistered());
    EXPECT_FALSE(AppIdRegistered());
    Finish(*app);
}

TEST_F(ExeModuleTest, AnOrdinaryStartOffersTheClassObjectsUntilExit)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    EXPECT_TRUE(ClassRegistered());
    IUnknown* object = nullptr;
    // CLSCTX_LOCAL_SERVER asks for a class object offered by a running executable, so success
    // depends on the start having made it available and not only on the registry keys.
    ASSERT_EQ(CoCreateInstance(CLSID_WriteTestObject, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    Finish(*app);
    // The pointer still holds the address of the released object. Clearing it keeps the cleanup
    // below from releasing that object a second time if the failing call leaves the output alone.
    object = nullptr;
    // The application object still exists at this point, so it is Finish, not destruction, that
    // has to withdraw the class objects.
    EXPECT_NE(CoCreateInstance(CLSID_WriteTestObject, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    // Reached with a pointer only if the creation unexpectedly succeeded; the reference is then
    // given back.
    if (object)
        object->Release();
}

// The program's own classes: the filter exchange's style objects.
class ProgramClassesTest : public qvwtest::AppFixture {};

// This fixture leaves s_pObjectMap alone, so Start works from the program's own map.
TEST_F(ProgramClassesTest, StartRegistersTheExchangeClassesAndUnregServerRemovesThem)
{
    const struct {
        const char16_t* progId;
        const char16_t* clsid;
        const char16_t* display;
        // Whether the class key carries the program's AppID value; the two text style classes do,
        // the other three rows do not.
        bool appId;
    } classes[] = {
        {u"Orvanta.QVTextFontStyle", u"{3CDA9726-359B-465B-80DB-18C47E995A4A}", u"QVTextFontStyle Class", true},
        {u"Orvanta.QVParagraphStyle", u"{7E000201-2F8B-430A-9B40-AF184E9A7D5F}", u"QVParagraphStyle Class", true},
        {u"Orvanta.QVNumberingStyle", u"{EF63E343-9CF6-4CFD-8C0B-6EDDF0B3E355}", u"QVNumberingStyle Class", false},
        {u"Orvanta.QVTable", u"{3769AA23-B006-43D3-9829-BC80F3266B63}", u"QVTable Class", false},
        {u"Orvanta.QVWordImpExSite", u"{FD03B33E-9FF3-4CA9-821D-F91C197E4439}", u"QVWordImpExSite Class", false},
    };
    const char16_t* section = u"CLSID\\{3093B918-4A95-4CD1-AB47-AF103C1A9AE8}";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    for (const auto& c : classes) {
        const std::u16string key = std::u16string(u"CLSID\\") + c.clsid;
        // The streamed pointer difference is the row index, so a failure that prints 3 concerns
        // QVTable.
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, c.progId, nullptr), CString(c.display)) << (&c - classes);
        // This and the next check follow the link both ways: the ProgID leads to the CLSID, and
        // the CLSID key leads back to the same ProgID.
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(c.progId) + u"\\CLSID").c_str(), nullptr),
                  CString(c.clsid));
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (key + u"\\ProgID").c_str(), nullptr), CString(c.progId));
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (key + u"\\InprocServer32").c_str(), u"ThreadingModel"),
                  CString(u"Apartment"));
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (key + u"\\TypeLib").c_str(), nullptr),
                  CString(u"{274A8366-85E7-11D2-818E-0080AD4012CB}"));
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, key.c_str(), u"AppID"),
                  CString(c.appId ? u"{5945EB51-062E-44a4-8091-0500C3E788EF}" : u"<none>"))
            << (&c - classes);
    }
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"AppID\\Qvwrite.EXE", u"AppID"),
              CString(u"{5945EB51-062E-44a4-8091-0500C3E788EF}"));
    // The picture and field classes name the filters' library; the picture has its own display name.
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"Orvanta.QVImage.1", nullptr), CString(u"QVImage Class"));
    // CurVer leads from the version-independent ProgID to the versioned one, whose display name
    // was checked just above.
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"Orvanta.QVImage\\CurVer", nullptr),
              CString(u"Orvanta.QVImage.1"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"CLSID\\{6C6F60AD-A03E-4A26-8DB1-13F52401CA91}\\TypeLib", nullptr),
              CString(u"{E95C8B21-AA1E-4AF4-B65B-698BC3C5A2EC}"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"QVWordImpEx.QVField.1\\CLSID", nullptr),
              CString(u"{6C6F60AD-A03E-4A26-8DB1-13F52401CA91}"));
    // The fly frame names the filters' library and the program's AppID.
    const char16_t* frame = u"CLSID\\{46EBED8B-186C-4A51-83C3-F1F9191733AD}";
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"Orvanta.QVFlyFrame\\CLSID", nullptr),
              CString(u"{46EBED8B-186C-4A51-83C3-F1F9191733AD}"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(frame) + u"\\TypeLib").c_str(), nullptr),
              CString(u"{E95C8B21-AA1E-4AF4-B65B-698BC3C5A2EC}"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, frame, u"AppID"),
              CString(u"{5945EB51-062E-44a4-8091-0500C3E788EF}"));
    // The section is a local server of its versioned ProgID.
    EXPECT_NE(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(section) + u"\\LocalServer32").c_str(), nullptr),
              CString(u"<no key>"));
    // The classes in the table have an InprocServer32 key; this one must not, since it is
    // registered as a local server instead.
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(section) + u"\\InprocServer32").c_str(), nullptr),
              CString(u"<no key>"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"Qvwrite.QVSection\\CurVer", nullptr),
              CString(u"Qvwrite.QVSection.5"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(section) + u"\\VersionIndependentProgID").c_str(),
                                 nullptr),
              CString(u"Qvwrite.QVSection"));
    // The level format has no class key of its own.
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"CLSID\\{D7713569-7A46-4B62-B97A-486A1BCE380F}", nullptr),
              CString(u"<no key>"));

    // While the program runs, the site's factories reach its class objects.
    IQVParagraphStyle* style = nullptr;
    // A fatal check, because the pointer may be used and released only after S_OK.
    ASSERT_EQ(CoCreateInstance(CLSID_QVParagraphStyle, nullptr, CLSCTX_LOCAL_SERVER, IID_IQVParagraphStyle,
                               reinterpret_cast<void**>(&style)),
              S_OK);
    style->Release();
    // The document's side creates the site the same way.
    IQVWordImpExSite* site = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_QVWordImpExSite, nullptr, CLSCTX_LOCAL_SERVER, IID_IQVWordImpExSite,
                               reinterpret_cast<void**>(&site)),
              S_OK);
    // Both objects are released before Finish, so no reference from the test outlives the module's
    // shutdown.
    site->Release();
    Finish(*app);
    app.reset();

    app = Start({u"/UnregServer"}, &started);
    EXPECT_FALSE(started);
    // Only the top keys are read: a registry subkey cannot exist without its parent, so ProgID,
    // TypeLib and the rest are gone with them.
    for (const auto& c : classes) {
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, c.progId, nullptr), CString(u"<no key>")) << (&c - classes);
        EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, (std::u16string(u"CLSID\\") + c.clsid).c_str(), nullptr),
                  CString(u"<no key>"));
    }
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"AppID\\Qvwrite.EXE", u"AppID"), CString(u"<no key>"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, u"Qvwrite.QVSection", nullptr), CString(u"<no key>"));
    // The section and the frame are not rows of the table, so their class keys need checks of
    // their own.
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, section, nullptr), CString(u"<no key>"));
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CLASSES_ROOT, frame, nullptr), CString(u"<no key>"));
    Finish(*app);
}

} // namespace
