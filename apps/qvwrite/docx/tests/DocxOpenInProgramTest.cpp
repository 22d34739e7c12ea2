// A .docx opened through the running program: the status bar shows the open's progress and gives
// its pane back, and fields that count the document's pages show the count of the text read.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/frames/CustomFrameData.h"

#include "support/qvtool/statusbar/StatusBar.h"

#include <filesystem>
#include <string>

using namespace docxtest;

namespace {

class DocxOpenInProgram : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        dir = std::filesystem::path(m_config.file("docs"));
        std::filesystem::create_directories(dir);
        InstallDocxReader();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        data = GetCustomFrameData();
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->m_pStatusBar, nullptr);
    }
    void TearDown() override
    {
        if (app)
            Finish(*app);
        CWDocument::docxReader = nullptr;
        AppFixture::TearDown();
    }
    // Marks the display as unused, so that what the open leaves behind shows.
    void Mark()
    {
        data->m_pStatusBar->SetPaneText(0, u"Ready");
        data->m_strProgressCaption = u"unused";
        data->m_nProgressPos = 0;
    }
    static std::u16string S(const CString& s) { return std::u16string(s.GetString()); }

    std::unique_ptr<CWApp> app;
    CWCustomFrameData* data = nullptr;
    std::filesystem::path dir;
};

} // namespace

TEST_F(DocxOpenInProgram, TheStatusBarShowsTheOpenToItsEndAndGetsItsPaneBack)
{
    const std::filesystem::path file =
        WritePackage(dir / "progress.docx", {"<w:p><w:r><w:t>Opened</w:t></w:r></w:p>", {}, {}});
    Mark();
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetMainBody()->GetText().find(u"Opened"), std::u16string::npos);
    CString caption;
    caption.LoadString(DocxImporter::ProgressCaption);
    ASSERT_FALSE(caption.IsEmpty());
    EXPECT_EQ(data->m_strProgressCaption.Find(caption), 0);
    EXPECT_EQ(data->m_nProgressPos, 100);
    EXPECT_FALSE(data->IsProgressShown());
    EXPECT_EQ(S(data->m_pStatusBar->GetPaneText(0)), u"Ready");

    // A file that is no package ends the display it began.
    const std::filesystem::path bad = dir / "bad.docx";
    {
        FILE* f = std::fopen(bad.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a package", f);
        std::fclose(f);
    }
    Mark();
    auto* target = new CWDocument;
    EXPECT_FALSE(target->OnOpenDocument(bad.u16string().c_str()));
    EXPECT_FALSE(data->IsProgressShown());
    EXPECT_EQ(S(data->m_pStatusBar->GetPaneText(0)), u"Ready");
    target->OnCloseDocument();
}

TEST_F(DocxOpenInProgram, APageCountFieldShowsThePagesReadNotTheFilesResult)
{
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    const std::filesystem::path file = WritePackage(
        dir / "count.docx",
        {"<w:p><w:r><w:t xml:space=\"preserve\">Pages: </w:t></w:r><w:fldSimple w:instr=\" NUMPAGES \">"
         "<w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>" +
             pageBreak + "<w:p><w:r><w:t>two</w:t></w:r></w:p>" + pageBreak + "<w:p><w:r><w:t>three</w:t></w:r></w:p>",
         {},
         {}});
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    CTextBody* body = doc->GetMainBody();
    GCell* count = nullptr;
    for (int i = 0; i < body->fields.GetCount() && !count; ++i)
        if (auto* cell = dynamic_cast<GCell*>(body->fields[i]); cell && !cell->IsTail())
            count = cell;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(S(count->GetString()), u"3");

}
