// The main frame's status bar: its panes in order, the page and line panes following the caret,
// the document type (shown for each document the template opens), the zoom display and the
// progress display in the message pane; the hidden clipboard document keeps its macros hidden;
// File > New... opens the New dialog.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/frames/CustomFrameData.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/user/TestInput.h"
#include "support/qvshare/ui/ProgressStatusBar.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class StatusPanes : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        // Start returns an application object even where starting can fail, so the flag is what
        // tells whether the frame can be used.
        ASSERT_TRUE(started);
        data = GetCustomFrameData();
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->m_pStatusBar, nullptr);
    }
    void TearDown() override
    {
        // The application may be missing when SetUp stopped early. It is finished before the base
        // fixture clears up.
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // The pane found is used without a test, so the id must be one of those in the bar.
    CString Text(UINT id) const { return data->m_pStatusBar->FindPane(id)->GetText(); }
    std::unique_ptr<CWApp> app;
    // Borrowed from the application, so it is not deleted here and is of no use once Finish has
    // run.
    CWCustomFrameData* data = nullptr;
};

TEST_F(StatusPanes, PanesStandInOrderAndFollowTheCaret)
{
    CXTPStatusBar* bar = data->m_pStatusBar;
    EXPECT_EQ(bar->GetDlgCtrlID(), int(CWCustomFrameData::StatusBarId));
    // These are the pane ids from left to right. Id 0 is the message pane, which the progress
    // display takes over for a while.
    const UINT order[] = {0, 14969, 14743, 14742, 14744, 14741, 14745, 38904, 42389};
    ASSERT_EQ(bar->GetPaneCount(), int(std::size(order)));
    for (int i = 0; i < bar->GetPaneCount(); ++i)
        EXPECT_EQ(bar->GetItemID(i), order[i]) << i;
    EXPECT_EQ(data->m_bPanesEnabled, 1);

    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    // Typed input goes to the window that has the focus, so the view must have it before any key
    // is sent.
    view->SetFocus();
    TestPumpMessages();
    EXPECT_EQ(Text(14741), CString(u"INS")) << "a new view types in insert mode";
    // The return character starts a second line. After "two" the caret stands behind three
    // characters, and as columns count from 1 that is column 4 of 4.
    TestInputText(u"one\rtwo");
    // The panes are brought up to date while messages are handled, so their texts are read after
    // pumping.
    TestPumpMessages();
    EXPECT_EQ(Text(14743), CString(u"Page 1/1"));
    EXPECT_EQ(Text(14742), CString(u"Line: 2/2"));
    EXPECT_EQ(Text(14744), CString(u"Column 4/4"));
    // Each press of Insert switches the mode; the second press below returns the view to insert
    // mode.
    TestInputKeyPress(VK_INSERT);
    TestPumpMessages();
    EXPECT_EQ(Text(14741), CString(u"OVR"));
    TestInputKeyPress(VK_INSERT);
    TestPumpMessages();
    EXPECT_EQ(Text(14741), CString(u"INS"));
    // A text longer than the pane's room widens it; over 29 characters it is cut.
    data->SetThirdPane(-2147483647, -2147483647);
    // The full text has 30 characters: 7 for "Column ", 11 for each number and 1 for the slash.
    // Cut to 29, it loses the last digit.
    EXPECT_EQ(Text(14744), CString(u"Column -2147483647/-214748364"));
    // The pane must have grown to at least 6 pixels for each of the 29 characters, which is 174.
    EXPECT_GE(bar->FindPane(14744)->GetWidth(), 6 * 29);
}

TEST_F(StatusPanes, DocumentTypesZoomAndProgress)
{
    // Code 0 shows the same name as 200, and a code found in no list empties the pane instead of
    // leaving the old text.
    const struct {
        int code;
        const char16_t* text;
    } types[] = {{200, u"Morvo Write Document"},
                 {33, u"Ami Pro 3 Document"}, // the first of its two entries
                 {206, u"DOS Text"},          // only in the open list
                 {0, u"Morvo Write Document"},
                 {9999, u""}};
    for (const auto& t : types) {
        data->SetDocumentTypePane(t.code);
        EXPECT_EQ(Text(14969), CString(t.text)) << t.code;
    }

    data->UpdateZoomDisplay(150);
    EXPECT_EQ(Text(38904), CString(u"150%"));
    EXPECT_EQ(static_cast<CXStatusBarZoomPane*>(data->m_pStatusBar->FindPane(42389))->GetPos(), 150);
    // While the panes are not enabled, a new zoom is only remembered in m_nPendingZoom and the
    // display keeps its 150 %.
    data->m_bPanesEnabled = 0;
    data->UpdateZoomDisplay(75);
    EXPECT_EQ(data->m_nPendingZoom, 75);
    EXPECT_EQ(Text(38904), CString(u"150%"));
    data->m_bPanesEnabled = 1;

    // A range past 16 bits: the percentages use the whole range.
    data->m_pStatusBar->SetPaneText(0, u"Ready");
    // The progress display uses the message pane. The text there, "Ready", is kept and comes back
    // with EndProgress.
    data->BeginProgress(u"Saving", 200000);
    ASSERT_TRUE(data->IsProgressShown());
    // 50000 of 200000 is 25 %. Cut to 16 bits the range would be 3392, and the percentage would be
    // far off.
    data->SetProgress(50000);
    EXPECT_NE(data->m_pStatusBar->GetPaneText(0).Find(u"   25%"), -1);
    data->EndProgress();
    EXPECT_FALSE(data->IsProgressShown());
    EXPECT_EQ(data->m_pStatusBar->GetPaneText(0), CString(u"Ready"));
}

TEST_F(StatusPanes, EachOpenedDocumentShowsItsType)
{
    EXPECT_EQ(Text(14969), CString(u"Morvo Write Document")) << "the first document";
    // An unknown code empties the pane first, so the name read after the command must have been
    // set by the new document and cannot be left from the first.
    data->SetDocumentTypePane(9999);
    ASSERT_EQ(Text(14969), CString());
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    TestPumpMessages();
    EXPECT_EQ(Text(14969), CString(u"Morvo Write Document")) << "a new document from the File menu";
}

// The type pane names the document whose window is active, and the format it was saved in last.
TEST_F(StatusPanes, TheTypePaneFollowsTheActiveDocumentAndItsSavedFormat)
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    CMDIChildWnd* firstChild = main->MDIGetActive();
    ASSERT_NE(firstChild, nullptr);
    CWDocument* first = GetActiveWView()->GetWDocument();
    // This sets the field alone, without telling the pane. The new name appears when the
    // document's window is activated again.
    first->typeCode = 350; // as a .docx opens
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    TestPumpMessages();
    // The new document has to be the active one here, or going back to the first window would
    // change nothing and prove nothing.
    ASSERT_NE(GetActiveWView()->GetWDocument(), first);
    EXPECT_EQ(Text(14969), CString(u"Morvo Write Document"));
    main->MDIActivate(firstChild);
    TestPumpMessages();
    ASSERT_EQ(GetActiveWView()->GetWDocument(), first);
    EXPECT_EQ(Text(14969), CString(u"Word Document")) << "back in the first window";

    // The process id in the name keeps test runs that overlap from sharing a directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvwrite-typepane-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string path = (dir / "saved.rtf").u16string();
    // The 7 passed here chooses the format to save in and is not a type code: the document records
    // 19 for it. The pane changes with the save itself, without the window being activated again.
    ASSERT_TRUE(first->InternalDoSaveByType(CString(path.c_str()), 7, 0));
    EXPECT_EQ(first->typeCode, 19);
    EXPECT_EQ(Text(14969), CString(u"Rich Text Format")) << "saved as RTF";
    std::error_code ec;
    // With an error code passed in, a directory that cannot be removed does not throw and so does
    // not fail the test.
    std::filesystem::remove_all(dir, ec);
}

TEST_F(StatusPanes, TheNewDialogOpensADocumentThatShowsItsType)
{
    ASSERT_NE(GetActiveWView(), nullptr);
    CWDocument* const first = GetActiveWView()->GetWDocument();
    // The answer must be scripted before the command is sent, because the dialog runs inside
    // SendMessage and takes its answer from the script.
    HeadlessScriptSetForTesting({{u"#14111", IDCANCEL, {}}});
    AfxGetMainWnd()->SendMessage(WM_COMMAND, 38528, 0);
    TestPumpMessages();
    // False means that the answer is no longer in the script, so the dialog did appear and used
    // it.
    EXPECT_FALSE(HeadlessScriptTake(u"#14111", u"", nullptr)) << "File > New... shows the New dialog";
    EXPECT_EQ(GetActiveWView()->GetWDocument(), first) << "cancelled: no document";
    // The pane is emptied here because the first document shows the same name as the one about to
    // be opened.
    data->SetDocumentTypePane(9999);
    // OK on the blank entry: a new document, its type in the status bar.
    HeadlessScriptSetForTesting({{u"#14111", IDOK, {}}});
    AfxGetMainWnd()->SendMessage(WM_COMMAND, 38528, 0);
    TestPumpMessages();
    ASSERT_NE(GetActiveWView(), nullptr);
    EXPECT_NE(GetActiveWView()->GetWDocument(), first);
    EXPECT_EQ(Text(14969), CString(u"Morvo Write Document"));
    // The script is global, so it is emptied to keep an answer from reaching a later test.
    HeadlessScriptSetForTesting({});
}

TEST_F(StatusPanes, TheClipboardDocumentHidesItsMacros)
{
    // This document belongs to the application and has no window, so it is reached through app and
    // not through the active view.
    CWDocument* clipboard = app->GetClipboardDocument();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_FALSE(clipboard->GetMacroPart()->IsVisible());
    CWDocument* document = GetActiveWView() ? GetActiveWView()->GetWDocument() : nullptr;
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetMacroPart()->IsVisible()) << "a document of a window shows its macros";
}

} // namespace
