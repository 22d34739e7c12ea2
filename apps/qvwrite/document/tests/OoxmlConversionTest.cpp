// The conversion module of the Word route for DOCX files: loaded from the program's folder only,
// its missing converters offered for installation, nothing converted when the user declines.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> g_shown;
int g_answer = IDCANCEL;
int Record(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return g_answer;
}

class OoxmlConversion : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        g_shown.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        CWDocument::SetConversionModuleForTesting(nullptr);
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(OoxmlConversion, AMissingModuleOrEntryConvertsNothingSilently)
{
    CWDocument::SetConversionModuleForTesting(u"no-such-module.dll");
    EXPECT_EQ(doc->ConvertOoxmlFile(CString(u"/tmp/out.doc"), CString(u"/tmp/in.docx")), HRESULT(0x80004005L));
    // One of the suite's modules beside the tests, without the conversion entries.
    CWDocument::SetConversionModuleForTesting(u"image.dll");
    EXPECT_EQ(doc->ConvertOoxmlFile(CString(u"/tmp/out.doc"), CString(u"/tmp/in.docx")), 0);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(OoxmlConversion, MissingConvertersAreOfferedAndDecliningEndsTheConversion)
{
    HMODULE module = ::LoadLibraryW(u"oxconvert");
    if (!module)
        GTEST_SKIP() << "the conversion module is not built";
    ::FreeLibrary(module);
    // Here the module's outside converters are never registered.
    g_answer = IDCANCEL;
    EXPECT_EQ(doc->ConvertOoxmlFile(CString(u"/tmp/out.doc"), CString(u"/tmp/in.docx")), HRESULT(0x80040064L));
    EXPECT_EQ(g_shown, std::vector<std::u16string>{u"#19152"});
}
