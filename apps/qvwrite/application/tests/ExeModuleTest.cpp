// The program's COM registration: "RegServer" and "UnregServer" add and remove the AppID and
// the classes of the object map and end the program; an ordinary start makes the classes'
// objects available until exit.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/ExeModule.h"
#include "apps/qvwrite/application/tests/AppFixture.h"

#include "platform/com/ObjBase.h"

namespace {

// {B0C1D2E3-0001-4A5B-8C9D-0E1F2A3B4C5D}
const CLSID CLSID_WriteTestObject = {0xB0C1D2E3, 0x0001, 0x4A5B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

// Stands in for the program's automation classes.
class CWriteTestObject : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                         public ATL::CComCoClass<CWriteTestObject, &CLSID_WriteTestObject>,
                         public IUnknown {
public:
    DECLARE_REGISTRY(CWriteTestObject, u"QvWriteTest.Object.1", u"QvWriteTest.Object", u"Test object",
                     THREADFLAGS_APARTMENT)
    BEGIN_COM_MAP(CWriteTestObject)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
};

BEGIN_OBJECT_MAP(TestObjectMap)
OBJECT_ENTRY(CLSID_WriteTestObject, CWriteTestObject)
END_OBJECT_MAP()

class ExeModuleTest : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_saved = CExeModule::s_pObjectMap;
        CExeModule::s_pObjectMap = TestObjectMap;
    }
    void TearDown() override
    {
        CExeModule::s_pObjectMap = m_saved;
        AppFixture::TearDown();
    }
    static bool ClassRegistered()
    {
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
    BOOL started = TRUE;
    auto app = Start({u"/RegServer"}, &started);
    EXPECT_FALSE(started);
    EXPECT_TRUE(ClassRegistered());
    EXPECT_TRUE(AppIdRegistered());
    EXPECT_EQ(steps.back(), "framework started"); // nothing after the module's start
    Finish(*app);
    app.reset(); // one application object at a time

    app = Start({u"-unregserver"}, &started);
    EXPECT_FALSE(started);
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
    ASSERT_EQ(CoCreateInstance(CLSID_WriteTestObject, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    Finish(*app);
    object = nullptr;
    EXPECT_NE(CoCreateInstance(CLSID_WriteTestObject, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    if (object)
        object->Release();
}

} // namespace
