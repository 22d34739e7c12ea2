// A .docx opened through the running program: the status bar shows the open's progress and gives
// its pane back, and fields that count the document's pages show the count of the text read.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/view/HitTest.h"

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
    // The count is the open's own work: the document opened unedited closes without a question.
    TestPumpMessages();
    if (CWView* view = GetActiveWView())
        UserSaveWindowPng(view->m_hWnd, (dir / "count.png").string().c_str());
    EXPECT_FALSE(doc->IsModified());
}

// After a title page without a header of its own, the next page's header reaches below the top
// margin and its text stands below it: the caret was drawn, and clicks read, from the top margin,
// under the header and lines above the text shown there. A footer over the bottom margin takes
// the clicks on it.
TEST_F(DocxOpenInProgram, TheCaretAndClicksFollowATextMovedBelowATallHeader)
{
    std::string header;
    for (int i = 0; i < 8; ++i)
        header += "<w:p><w:r><w:t>header</w:t></w:r></w:p>";
    std::string body = "<w:p><w:r><w:t>title</w:t></w:r></w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    for (int i = 0; i < 6; ++i)
        body += "<w:p><w:r><w:t>line" + std::to_string(i) + "</w:t></w:r></w:p>";
    body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
            "<w:footerReference w:type=\"default\" r:id=\"{fd}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
            "<w:pgMar w:top=\"1134\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"567\" "
            "w:footer=\"708\" w:gutter=\"0\"/><w:titlePg/></w:sectPr>";
    const std::filesystem::path file =
        WritePackage(dir / "tallheader.docx",
                     PackageParts{body, {}, {{"hd", Wrap("hdr", header)}, {"fd", Wrap("ftr", header)}}});
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetWDocument(), doc);
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->GetChainFrameCount(), 2);
    CTextBody* head = doc->GetPageHeaderBody(1);
    ASSERT_NE(head, nullptr);
    RECT h{}, text{};
    head->firstFrame->GetPageRect(1, h, FALSE);
    main->GetChainFrame(1)->GetPageRect(1, text, FALSE);
    ASSERT_GT(h.bottom, 200) << "the header reaches below the 20 mm margin";
    ASSERT_GE(text.top, h.bottom) << "the page's text stands below it";
    const int pos = int(main->GetText().find(u"line2"));
    ASSERT_GT(pos, 0);
    const int line = main->FindLineAt(pos);
    ASSERT_EQ(main->FindFrameIndexAt(pos), 1);
    const int first = main->FindLineAt(int(main->GetText().find(u"line0")));
    // The painted line's top on the page: the frame's top and the line's place in the frame
    // (from the lines' exact tops).
    const int painted = text.top + LineDistance(main->lines[first], main->lines[line]);
    int x = 0, y = 0;
    view->GetCaretRect(main, pos, x, y, nullptr);
    EXPECT_EQ(y - view->GetPageOffset(1), painted);
    // A click in the middle of the painted line lands in it; a click on the header's last line,
    // below the margin, goes to the header.
    CWHitTest hit;
    hit.Init(POINT{x + 3, view->GetPageOffset(1) + painted + main->lines[line].height / 2}, view, FALSE);
    hit.FindChar(TRUE);
    EXPECT_EQ(hit.pBody, main);
    EXPECT_EQ(hit.nKind, CWHitTest::HitInText);
    EXPECT_EQ(main->FindLineAt(hit.GetPosition()), line);
    CWHitTest over;
    over.Init(POINT{x + 3, view->GetPageOffset(1) + h.bottom - 20}, view, FALSE);
    over.FindBody();
    EXPECT_EQ(over.pBody, head);
    // So at the foot: the footer's first line, above the bottom margin, is the footer's.
    CTextBody* foot = doc->GetPageFooterBody(1);
    ASSERT_NE(foot, nullptr);
    RECT ft{};
    foot->firstFrame->GetPageRect(1, ft, FALSE);
    ASSERT_LT(ft.top, 2970 - 254) << "the footer reaches over the 25.4 mm margin";
    CWHitTest under;
    under.Init(POINT{x + 3, view->GetPageOffset(1) + ft.top + 20}, view, FALSE);
    under.FindBody();
    EXPECT_EQ(under.pBody, foot);
}

// A document that begins with a table running over pages opens at its start, with the caret on
// the first page and the first page's header in view, as Word opens it: the reader left the
// caret after the table's first part, on the page where it goes on, and the view opened there;
// a frame made smaller later does not scroll to the table's foot either.
TEST_F(DocxOpenInProgram, ADocumentBeginningWithATableOverPagesOpensAtItsFirstPage)
{
    std::string rows;
    for (int i = 0; i < 90; ++i)
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>row " +
                std::to_string(i) + "</w:t></w:r></w:p></w:tc></w:tr>";
    const std::string body =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
        "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" "
        "r:id=\"{hd}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    PackageParts parts{body, {}, {}};
    parts.headers["hd"] = Wrap("hdr", "<w:p><w:r><w:t>Header</w:t></w:r></w:p>");
    const std::filesystem::path file = WritePackage(dir / "table.docx", parts);
    app->m_pMainWnd->MoveWindow(0, 0, 1200, 900);
    TestPumpMessages();
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    TestPumpMessages();
    ASSERT_GE(doc->GetPageCount(), 2);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetWDocument(), doc);
    CTextBody* main = doc->GetMainBody();
    for (const int height : {900, 500}) {
        app->m_pMainWnd->MoveWindow(0, 0, 1200, height);
        TestPumpMessages();
        EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, 0)) << height;
        EXPECT_EQ(main->caretPos, 0) << height;
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(main, main->caretPos, x, y, &size);
        EXPECT_LT(y, view->GetPageOffset(1)) << "the caret stands on the first page";
        view->DocToDevice(x, y);
        CRect client;
        view->GetClientRect(&client);
        EXPECT_TRUE(client.PtInRect(CPoint(x, y))) << height << ": " << x << "," << y;
    }
}

