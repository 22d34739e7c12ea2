// The view's dialog commands, answered through the scripted modal loop: undo and redo lists,
// the styles dialog and the label sheet.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/OptionsDlg.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/images/ImageManager.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/user/Display.h"
#include "platform/mfcui/PageSetupDialog.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"
#include "platform/user/TestInput.h"

#include <array>

namespace {

class ViewDialogs : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ViewDialogs, UndoAndRedoListsDoTheChosenSteps)
{
    for (const char16_t* word : {u"one ", u"two ", u"three ", u"four"}) {
        Type(word);
        TestInputKeyPress(VK_LEFT); // a caret move ends the typing step
        TestInputKeyPress(VK_END);
        TestPumpMessages();
    }
    ASSERT_EQ(Text(), u"one two three four");
    ASSERT_GE(doc->undoStack->GetUndoCount(), 4);
    // The third item: the three most recent steps at once.
    HeadlessScriptSetForTesting({{u"#14133", IDOK, {{55254, u"2"}}}});
    Command(38613);
    EXPECT_EQ(Text(), u"one ");
    HeadlessScriptSetForTesting({{u"#14133", IDOK, {{55254, u"1"}}}});
    Command(38602);
    EXPECT_EQ(Text(), u"one two three ");
    // Cancel does nothing.
    HeadlessScriptSetForTesting({{u"#14133", IDCANCEL, {}}});
    Command(38613);
    EXPECT_EQ(Text(), u"one two three ");
}

TEST_F(ViewDialogs, StylesAndLabels)
{
    Type(u"Heading text");
    body->SetSelection(0, 4);
    // Apply "Heading 1" to the selection's paragraph through the dialog's Apply button.
    HeadlessScriptSetForTesting({{u"#14130", 55110, {{55353, u"Heading 1"}}}, {u"#14130", IDOK, {}}});
    Command(38557);
    EXPECT_EQ(body->paragraphs[0].named, 1);
    EXPECT_EQ(view->GetSelectionStyleName(), u"Heading 1");
    EXPECT_EQ(doc->styleListChanged, 1);

    // The label sheet: OK turns labels on; the section's page becomes one label.
    CWOptions::Get().m_nUnits = 1; // millimetres: the edits take tenths
    HeadlessScriptSetForTesting({{u"#14140", IDOK, {{55400, u"700"}, {55401, u"370"}}}});
    Command(38655);
    SectionRecord& s = doc->GetSection(0);
    EXPECT_EQ(s.alternative, 1);
    EXPECT_GT(s.LabelColumns(), 0);
    EXPECT_EQ(s.labelFormat.w[2], 700);
    EXPECT_EQ(view->GetZoomPercent(), 100);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewDialogs, FramePropertiesOfTheFrameAtTheCaret)
{
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame = new CFrame(doc, body, content, 1000, 1000, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    doc->activeBody = content;
    CWOptions::Get().m_nUnits = 1;
    HeadlessScriptSetForTesting({{u"Frame Properties", IDOK, {{55218, u"450"}, {55367, u"30"}}}});
    Command(38544);
    EXPECT_EQ(frame->width, 450);
    EXPECT_EQ(frame->vPadding, 30);
    // The frame entry in a frame's text is the sheet; in the main text it arms the frame tool.
    HeadlessScriptSetForTesting({{u"Frame Properties", IDOK, {{55218, u"500"}}}});
    Command(38596);
    EXPECT_EQ(frame->width, 500);
    doc->activeBody = body;
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    Command(38596);
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty()) << "no sheet outside a frame";
    EXPECT_EQ(view->m_nInsertTool, CWView::InsertFrameTool);
    // The inert spelling entries only beep.
    Command(38660);
    EXPECT_EQ(HeadlessLogTakeForTesting(), std::vector<std::u16string>{u"Beep 50 10"});
}

TEST_F(ViewDialogs, TextToTableOfTheSelection)
{
    Type(u"a,b,c");
    body->SetSelection(0, 5);
    HeadlessScriptSetForTesting({{u"Convert Text to Table", ID_WIZNEXT, {{55195, u"1"}}},
                                 {u"Convert Text to Table", ID_WIZFINISH, {{55206, u"1"}, {55469, u"2"}}}});
    Command(38693);
    ASSERT_GT(body->fields.GetCount(), 0);
    EXPECT_EQ(body->GetTextRange(0, body->GetTextLength() - 3).find(u"a,b"), std::u16string::npos);
    // Without a selection the command does nothing.
    const int fields = body->fields.GetCount();
    body->SetSelection(0, 0);
    HeadlessScriptSetForTesting({});
    Command(38693);
    EXPECT_EQ(body->fields.GetCount(), fields);
}

TEST_F(ViewDialogs, PageSetupOfTheSection)
{
    CWOptions::Get().m_nUnits = 1;
    // Paper first: a paper change shows the margins the dialog holds (a typed one is taken when
    // its edit loses the focus, which no script does).
    HeadlessScriptSetForTesting({{u"#14143", IDOK, {{1137, u"Letter"}, {55100, u"300"}}}});
    Command(57605);
    const PageFormat& f = doc->GetSection(0).format;
    EXPECT_EQ(f.w[4], 300);
    EXPECT_EQ(f.w[2], 2159);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewDialogs, PageSetupKeepsThePrinterAndItsPaper)
{
    CWOptions::Get().m_nUnits = 1;
    auto paperOfProgram = [&] {
        const auto* dm = static_cast<const DEVMODEW*>(::GlobalLock(app->m_hDevMode));
        const std::pair<int, int> out{dm->dmPaperSize, dm->dmOrientation};
        ::GlobalUnlock(app->m_hDevMode);
        return out;
    };
    ::GlobalFree(app->m_hDevMode);
    ::GlobalFree(app->m_hDevNames);
    app->m_hDevMode = app->m_hDevNames = nullptr;
    // A4 by size: the section's row gives the printer its code; the dialog's Letter comes back.
    PageFormat& f = doc->GetSection(0).format;
    EXPECT_EQ(CWView::SectionPaperCode(f), DMPAPER_A4);
    HeadlessScriptSetForTesting({{u"#14143", IDOK, {{1137, u"Letter"}}}});
    Command(57605);
    ASSERT_NE(app->m_hDevMode, nullptr) << "the program keeps the default printer the dialog used";
    EXPECT_EQ(paperOfProgram(), (std::pair<int, int>{DMPAPER_LETTER, DMORIENT_PORTRAIT}));
    EXPECT_EQ(PaperTable()[size_t(f.w[0])].code, DMPAPER_LETTER);
    const HGLOBAL kept = app->m_hDevMode;

    // The next page setup starts from the program's printer; landscape turns the paper.
    HeadlessScriptSetForTesting({{u"#14143", IDOK, {{1057, u"1"}}}});
    Command(57605);
    EXPECT_EQ(app->m_hDevMode, kept);
    EXPECT_EQ(paperOfProgram(), (std::pair<int, int>{DMPAPER_LETTER, DMORIENT_LANDSCAPE}));
    EXPECT_EQ(f.w[1], 0);
    EXPECT_EQ(f.w[2], 2794);
    EXPECT_EQ(CWView::SectionPaperCode(f), DMPAPER_LETTER);

    // Cancel changes neither the section nor the program's printer.
    const PageFormat before = f;
    HeadlessScriptSetForTesting({{u"#14143", IDCANCEL, {{1137, u"A3"}}}});
    Command(57605);
    EXPECT_EQ(f, before);
    EXPECT_EQ(app->m_hDevMode, kept);

    // A paper the table has no row for keeps its own code.
    f.w[0] = PageFormat::NoPaper;
    f.w[24] = 70;
    EXPECT_EQ(CWView::SectionPaperCode(f), 70);
    f.w[24] = 0;
    EXPECT_EQ(CWView::SectionPaperCode(f), DMPAPER_USER);
}

TEST_F(ViewDialogs, PrintSetupTurnsTheMarginsWithThePage)
{
    PageFormat& f = doc->GetSection(0).format;
    view->ApplySectionPageSetup(0, 2100, 2970, 200, 300, 250, 350);
    auto margins = [&] { return std::array<int, 4>{f.w[4], f.w[5], f.w[2] - f.w[6], f.w[3] - f.w[7]}; };
    // To landscape: left takes the old bottom, top the old left, right the old top, bottom the
    // old right margin.
    HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {{QV_PD_LANDSCAPE, u"1"}}}});
    Command(57606);
    EXPECT_EQ(f.w[1], 0);
    EXPECT_EQ(f.w[2], 2970);
    EXPECT_EQ(f.w[3], 2100);
    EXPECT_EQ(margins(), (std::array<int, 4>{350, 200, 300, 250}));
    ASSERT_NE(app->m_hDevMode, nullptr);
    const auto* dm = static_cast<const DEVMODEW*>(::GlobalLock(app->m_hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
    ::GlobalUnlock(app->m_hDevMode);

    // Another paper in the same orientation keeps the margins.
    HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {{QV_PD_PAPER, u"1"}}}});
    Command(57606);
    EXPECT_EQ(f.w[2], 2794);
    EXPECT_EQ(f.w[3], 2159);
    EXPECT_EQ(margins(), (std::array<int, 4>{350, 200, 300, 250}));
    EXPECT_EQ(CWView::SectionPaperCode(f), DMPAPER_LETTER);

    // Back to portrait turns them the other way; Cancel changes nothing.
    HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {{QV_PD_PORTRAIT, u"1"}}}});
    Command(57606);
    EXPECT_EQ(f.w[2], 2159);
    EXPECT_EQ(margins(), (std::array<int, 4>{200, 300, 250, 350}));
    const PageFormat before = f;
    HeadlessScriptSetForTesting({{u"Print Setup", IDCANCEL, {{QV_PD_LANDSCAPE, u"1"}}}});
    Command(57606);
    EXPECT_EQ(f, before);
}

TEST_F(ViewDialogs, PrintSetupTakesThePrintersColourSettingIntoTheSection)
{
    PageFormat& f = doc->GetSection(0).format;
    CWView::RefreshProgramPrinter();
    ASSERT_NE(app->m_hDevMode, nullptr);
    for (const SHORT colour : {SHORT(DMCOLOR_MONOCHROME), SHORT(DMCOLOR_COLOR)}) {
        auto* dm = static_cast<DEVMODEW*>(::GlobalLock(app->m_hDevMode));
        dm->dmColor = colour;
        dm->dmFields |= DM_COLOR;
        ::GlobalUnlock(app->m_hDevMode);
        f.w[23] = colour == DMCOLOR_COLOR ? 0 : 1;
        HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {}}});
        Command(57606);
        EXPECT_EQ(f.w[23], colour == DMCOLOR_COLOR ? 1 : 0) << colour;
    }
}

TEST_F(ViewDialogs, PrintSetupKeepsAPrinterTheUserChose)
{
    // Without a printer of its own the program takes the default one.
    ::GlobalFree(app->m_hDevMode);
    ::GlobalFree(app->m_hDevNames);
    app->m_hDevMode = app->m_hDevNames = nullptr;
    CWView::RefreshProgramPrinter();
    ASSERT_NE(app->m_hDevNames, nullptr);
    // The default printer's handles stay while it is still the default one.
    const HGLOBAL names = app->m_hDevNames;
    CWView::RefreshProgramPrinter();
    EXPECT_EQ(app->m_hDevNames, names);
    // A printer named without the default flag is the user's choice and is never replaced.
    auto* block = static_cast<DEVNAMES*>(::GlobalLock(app->m_hDevNames));
    block->wDefault = 0;
    ::GlobalUnlock(app->m_hDevNames);
    CWView::RefreshProgramPrinter();
    EXPECT_EQ(app->m_hDevNames, names);
}

TEST_F(ViewDialogs, AnEmbeddedObjectsViewOpensAtFullSizeWhateverTheLastZoom)
{
    view->SetZoom(4, 60);
    POSITION pos = app->GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
    ASSERT_NE(docTemplate, nullptr);
    auto zoomOfNew = [&](BOOL visible) {
        CDocument* opened = docTemplate->OpenDocumentFile(nullptr, visible);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return std::pair{-1, -1};
        POSITION views = opened->GetFirstViewPosition();
        auto* other = dynamic_cast<CWView*>(opened->GetNextView(views));
        EXPECT_NE(other, nullptr);
        // The server's embedding: a hidden window, the document marked, then its first update.
        if (other && !visible) {
            other->GetWDocument()->m_bEmbedded = TRUE;
            other->SendMessage(WM_INITIALUPDATE, 0, 0);
        }
        const auto zoom = other ? std::pair{other->GetZoomMode(), other->GetZoomPercent()} : std::pair{-1, -1};
        opened->SetModifiedFlag(FALSE);
        opened->OnCloseDocument();
        TestPumpMessages();
        return zoom;
    };
    EXPECT_EQ(zoomOfNew(TRUE), std::pair(4, 60));
    EXPECT_EQ(zoomOfNew(FALSE), std::pair(4, 100));
    // The embedding leaves the last zoom for the next window.
    EXPECT_EQ(zoomOfNew(TRUE), std::pair(4, 60));
    CWView::ResetLastZoomForTesting();
}

TEST_F(ViewDialogs, TheLastActivatedViewFollowsActivationAndIsForgottenWhenClosed)
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    CMDIChildWnd* firstChild = main->MDIGetActive();
    ASSERT_NE(firstChild, nullptr);
    POSITION pos = app->GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
    ASSERT_NE(docTemplate, nullptr);
    CDocument* opened = docTemplate->OpenDocumentFile(nullptr, TRUE);
    ASSERT_NE(opened, nullptr);
    TestPumpMessages();
    POSITION views = opened->GetFirstViewPosition();
    auto* second = dynamic_cast<CWView*>(opened->GetNextView(views));
    ASSERT_NE(second, nullptr);
    // The window shown last is the one activated last, and the status bar's current view.
    EXPECT_EQ(CWView::GetLastActivatedView(), second);
    ASSERT_NE(GetCustomFrameData(), nullptr);
    EXPECT_EQ(GetCustomFrameData()->GetActiveView(), second);
    EXPECT_EQ(GetCustomFrameData()->m_bPanesEnabled, 1);
    main->MDIActivate(firstChild);
    EXPECT_EQ(CWView::GetLastActivatedView(), view);
    EXPECT_EQ(GetCustomFrameData()->GetActiveView(), view);
    TestPumpMessages();
    main->MDIActivate(second->GetParentFrame());
    TestPumpMessages();
    EXPECT_EQ(CWView::GetLastActivatedView(), second);
    // Closed, it is forgotten: the window activated in its place answers, never the closed one.
    opened->SetModifiedFlag(FALSE);
    opened->OnCloseDocument();
    TestPumpMessages();
    EXPECT_EQ(CWView::GetLastActivatedView(), view);
    EXPECT_EQ(GetActiveWView(), view);
}

TEST_F(ViewDialogs, AKeyboardOfAnotherScriptGivesTheTypingFormatItsCharacterSet)
{
    Type(u"word");
    const int before = app->m_nInputCharset;
    EXPECT_EQ(before, 0);
    // Japanese: the Shift-JIS character set, taken by the focused view.
    ::ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t(0x04110411)), 0);
    TestPumpMessages();
    EXPECT_EQ(app->m_nInputCharset, 128);
    EXPECT_TRUE(body->pendingActive);
    EXPECT_EQ(body->pendingFormat.m_nCharSet, 128);
    // The same set again leaves a typing format alone.
    body->pendingActive = 0;
    view->SendMessage(WM_INPUTLANGCHANGE, 128, 0x0411);
    EXPECT_FALSE(body->pendingActive);
    // Back to English through an activation of the view.
    ::ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t(0x04090409)), 0);
    TestPumpMessages();
    EXPECT_EQ(app->m_nInputCharset, 0);
    app->m_nInputCharset = 128;
    view->OnActivateView(TRUE, view, view);
    EXPECT_EQ(app->m_nInputCharset, 0);
}

TEST_F(ViewDialogs, TheBordersButtonShowsTheIconOfTheLastSideCommand)
{
    auto* main = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    CXTPCommandBars* bars = main->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    // Each side command has a drawing of its own in the language library.
    CXTPImageManager library;
    std::vector<std::vector<DWORD>> drawn;
    for (UINT id = 38500; id <= 38505; ++id) {
        ASSERT_TRUE(library.SetIcon(id, id)) << id;
        const CXTPImageManagerIcon* icon = library.GetImage(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->GetWidth(), 16) << id;
        for (const auto& other : drawn)
            EXPECT_NE(icon->GetPixels(), other) << id;
        drawn.push_back(icon->GetPixels());
    }
    Type(u"Boxed text");
    body->SetSelection(0, 5);
    for (UINT id : {38502u, 38503u, 38500u}) {
        Command(id);
        const CXTPImageManagerIcon* shown = bars->GetImageManager()->GetImage(38629);
        ASSERT_NE(shown, nullptr) << id;
        EXPECT_EQ(shown->GetPixels(), drawn[id - 38500]) << id;
    }
}

TEST_F(ViewDialogs, BorderPickerShowsTheViewsColourElseTheNamedSide)
{
    CWView::ResetBorderCommandForTesting();
    Type(u"Boxed text");
    body->SetSelection(0, 5);
    view->m_crBorder = RGB(0, 0, 200);
    Command(38500); // all four sides in blue
    view->m_crBorder = RGB(200, 0, 0);
    Command(38501); // the bottom side in red
    EXPECT_EQ(view->GetBorderPickerColor(), RGB(200, 0, 0));
    // Without a colour of its own the picker shows the side the last side command named.
    view->m_crBorder = RGB(0, 0, 200);
    Command(38505); // the top side, blue again
    view->m_crBorder = CLR_INVALID;
    EXPECT_EQ(view->GetBorderPickerColor(), RGB(0, 0, 200));
    body->borderGroups.RemoveAll();
    EXPECT_EQ(view->GetBorderPickerColor(), CLR_INVALID) << "no group at the selection";
    view->m_crBorder = RGB(0, 0, 0);
}

TEST_F(ViewDialogs, TheAutoCorrectPageProposesTheSelectedTextWithItsFormats)
{
    Type(u"one two");
    // Selected backwards: the proposal is the same text.
    body->SetSelection(7, 4);
    {
        CWOptionsDlg sheet(7, 263);
        const CQVAutoCorrectItem& item = sheet.m_autoCorrect.GetCurrentItem();
        EXPECT_EQ(item.GetStrWith(), CString(u"two"));
        EXPECT_TRUE(item.IsFormatted());
        EXPECT_TRUE(item.IsAutoText()); // the autotext form of the autocorrect command
    }
    {
        CWOptionsDlg sheet(7, 513);
        EXPECT_FALSE(sheet.m_autoCorrect.GetCurrentItem().IsAutoText());
    }
    // Nothing selected: no proposal.
    body->SetSelection(3, 3);
    CWOptionsDlg sheet(7, 263);
    EXPECT_TRUE(sheet.m_autoCorrect.GetCurrentItem().GetStrWith().IsEmpty());
}
