// The slide layout dialogs as windows reached the way a user reaches them: the slide pane's
// design grid (click, arrow keys, the current slide, the check box, resizing, enabling), and the
// layout command, which asks a master which placeholders it shows and, without the pane, a slide
// which layout it takes.
#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/SlideDesignDlg.h"
#include "apps/qvshow/ui/SlidePane.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/View.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <string>

namespace {

// A view that only gives the frame its active document.
class DocumentView : public CView {};

class SlideLayoutDialogs : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        m_doc = NewDoc();
        m_doc->m_bAutoDelete = FALSE;
        m_doc->AddObserver(&m_hints);
        m_frame = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(m_frame->Create(nullptr, u"Test frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        auto* view = new DocumentView;
        qvmfc::SetViewAutoDelete(view);
        ASSERT_TRUE(view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 600), m_frame,
                                 AFX_IDW_PANE_FIRST, &context));
        m_frame->SetActiveView(view);
        m_doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        TestPumpMessages();
        ShowTest::TearDown();
    }
    // Three more slides of layout 12, the first two selected.
    void SelectTwo()
    {
        for (int i = 0; i < 3; ++i)
            m_doc->InsertNewSlide(12, false, false);
        CPSelection* sel = m_doc->GetSelection();
        sel->SelectSlide(Slide(0), CPSelection::kReplace);
        sel->SelectSlide(Slide(1), CPSelection::kExtend);
        ASSERT_EQ(sel->GetSlideCount(), 2);
        m_doc->UndoStack().Clear();
    }
    CPNormalSlide* Slide(int i) { return dynamic_cast<CPNormalSlide*>(m_doc->Slides()->GetAt(i).get()); }
    static std::u16string Text(HWND dialog, int id)
    {
        char16_t buffer[128] = {};
        ::GetWindowTextW(::GetDlgItem(dialog, id), buffer, 128);
        return buffer;
    }
    static RECT ChildRect(HWND dialog, HWND child)
    {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)); }
    BOOL Command(UINT id)
    {
        IMP_commands_mainframe commands(m_frame);
        return commands.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    std::u16string Log()
    {
        std::u16string all;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            all += line + u"\n";
        return all;
    }

    qvshowtest::HintRecorder m_hints;
    Doc m_doc;
    CFrameWnd* m_frame = nullptr;
};

TEST_F(SlideLayoutDialogs, TheSlidePaneHoldsTheDesignGridThatLaysOutTheSelectedSlides)
{
    SelectTwo();
    CPGlobalSettings::Instance().SetShowSlidePane(1);
    CPSlidePane pane;
    ASSERT_EQ(pane.Create(WS_CHILD | WS_VISIBLE, CRect(500, 0, 760, 500), m_frame), 1);
    CPSlideDesignDlg* design = pane.Dialog();
    ASSERT_TRUE(design && design->m_hWnd);
    const HWND dialog = design->m_hWnd;
    EXPECT_EQ(::GetParent(dialog), pane.m_hWnd);
    // The grid stands in the hidden placeholder: 3 x 7 cells with gaps of 4, row 0 chosen; the
    // controls wait for a presentation.
    CPSlidesGrid& grid = design->GetGrid();
    ASSERT_TRUE(grid.m_hWnd);
    EXPECT_EQ(grid.GetDlgCtrlID(), 10023);
    EXPECT_EQ(::GetParent(grid.m_hWnd), dialog);
    EXPECT_FALSE(::GetWindowLongW(::GetDlgItem(dialog, 55198), GWL_STYLE) & WS_VISIBLE);
    const auto& o = grid.GetOptions();
    EXPECT_EQ(std::vector<int>({o.columns, o.rows, o.marginX, o.marginY, o.selected, o.cellWidth, o.cellHeight}),
              std::vector<int>({3, 7, 4, 4, 0, 59, 52}));
    EXPECT_EQ(Text(dialog, 55200), u"Title Slide");
    EXPECT_FALSE(::IsWindowEnabled(grid.m_hWnd));
    EXPECT_FALSE(Enabled(dialog, 55199));

    pane.AttachDocument(m_doc.get());
    EXPECT_TRUE(::IsWindowEnabled(grid.m_hWnd));
    for (int id : {55197, 55198, 55199, 55200})
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 55199), BM_GETCHECK, 0, 0), BST_CHECKED) << "from ShowSlidePane";

    // A click on cell 18 lays out both selected slides with code 22, as one step.
    const CRect cell = grid.CellRect(18 % 3, 18 / 3);
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Text(dialog, 55200), u"Title, Text and Chart");
    EXPECT_EQ(Slide(0)->ChosenLayout(), 22);
    EXPECT_EQ(Slide(1)->ChosenLayout(), 22);
    EXPECT_EQ(Slide(2)->ChosenLayout(), 12) << "not selected";
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_NE(Slide(0)->ChosenLayout(), 22);
    EXPECT_NE(Slide(1)->ChosenLayout(), 22);

    // The arrow keys move in the grid, and the layout follows.
    ::SetFocus(grid.m_hWnd);
    ::SendMessageW(grid.m_hWnd, WM_KEYDOWN, VK_RIGHT, 1); // once
    EXPECT_EQ(grid.GetOptions().selected, 19);
    EXPECT_EQ(Slide(0)->ChosenLayout(), 28);

    // The current slide's layout is shown when the document goes to a slide.
    Slide(2)->ApplyLayout(22);
    m_doc->GetSelection()->SelectSlide(Slide(2), CPSelection::kReplace);
    m_doc->Notify(CPDoc::kHintGoToSlide, 0);
    EXPECT_EQ(grid.GetOptions().selected, 18);
    EXPECT_EQ(Text(dialog, 55200), u"Title, Text and Chart");

    // The check box is the setting.
    ::SendMessageW(::GetDlgItem(dialog, 55199), BM_CLICK, 0, 0);
    EXPECT_EQ(CPGlobalSettings::Instance().showSlidePane, 0);

    // The dialog fills the pane; the grid takes the growth, the check box keeps to the foot.
    const RECT gridBefore = ChildRect(dialog, grid.m_hWnd), checkBefore = ChildRect(dialog, ::GetDlgItem(dialog, 55199));
    RECT paneClient{};
    ::GetClientRect(pane.m_hWnd, &paneClient);
    ::SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 360, 620, SWP_NOZORDER | SWP_NOMOVE);
    RECT paneAfter{}, dialogAfter{};
    ::GetClientRect(pane.m_hWnd, &paneAfter);
    ::GetClientRect(dialog, &dialogAfter);
    EXPECT_EQ(dialogAfter.right, paneAfter.right);
    EXPECT_EQ(dialogAfter.bottom, paneAfter.bottom);
    const LONG dx = paneAfter.right - paneClient.right, dy = paneAfter.bottom - paneClient.bottom;
    ASSERT_GT(dx, 0);
    const RECT gridAfter = ChildRect(dialog, grid.m_hWnd), checkAfter = ChildRect(dialog, ::GetDlgItem(dialog, 55199));
    EXPECT_EQ(gridAfter.left, gridBefore.left);
    EXPECT_EQ(gridAfter.top, gridBefore.top);
    EXPECT_EQ(gridAfter.right, gridBefore.right + dx);
    EXPECT_EQ(gridAfter.bottom, gridBefore.bottom + dy);
    EXPECT_EQ(checkAfter.top, checkBefore.top + dy);
    EXPECT_EQ(checkAfter.right, checkBefore.right + dx);

    // Closing disables the controls, opening enables them again.
    m_doc->Notify(CPDoc::kHintClosing, 0);
    EXPECT_FALSE(::IsWindowEnabled(grid.m_hWnd));
    EXPECT_FALSE(Enabled(dialog, 55200));
    m_doc->Notify(CPDoc::kHintOpened, 0);
    EXPECT_TRUE(::IsWindowEnabled(grid.m_hWnd));
    pane.DetachDocument();
    pane.DestroyWindow();
}

TEST_F(SlideLayoutDialogs, InMasterViewTheLayoutCommandShowsOrTakesAwayTheMastersPlaceholders)
{
    m_doc->ShowMasters();
    auto* master = dynamic_cast<CPMasterSlide*>(m_doc->GetSelection()->GetCurrentSlide());
    ASSERT_TRUE(master);
    CPSlideObject* title = master->FindPlaceholder(1);
    CPSlideObject* body = master->FindPlaceholder(2);
    ASSERT_TRUE(title && body);
    ASSERT_EQ(master->LookupObject(body->GetId()), body);
    const int bodyId = body->GetId();

    // Cancel changes nothing, whatever was unchecked.
    HeadlessScriptSetForTesting({{u"#17192", IDCANCEL, {{55048, u"0"}, {55049, u"0"}}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayoutPane));
    EXPECT_EQ(master->LookupObject(bodyId), body);
    EXPECT_EQ(master->LookupObject(title->GetId()), title);

    // The body unchecked leaves the master's objects; the document hears of it.
    m_hints.hints.clear();
    HeadlessScriptSetForTesting({{u"#17192", IDOK, {{55049, u"0"}}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayoutPane));
    EXPECT_EQ(master->LookupObject(bodyId), nullptr);
    EXPECT_EQ(master->LookupObject(title->GetId()), title);
    EXPECT_NE(std::find(m_hints.hints.begin(), m_hints.hints.end(), std::pair<UINT, LPARAM>(65539, LPARAM(master))),
              m_hints.hints.end());

    // The dialog starts from what the master shows: OK as it comes keeps the body away.
    HeadlessScriptSetForTesting({{u"#17192", IDOK, {}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayoutPane));
    EXPECT_EQ(master->LookupObject(bodyId), nullptr);

    // Checked again, the same placeholder comes back, on top.
    HeadlessScriptSetForTesting({{u"#17192", IDOK, {{55049, u"1"}}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayoutPane));
    EXPECT_EQ(master->LookupObject(bodyId), body);
    EXPECT_EQ(master->FindPlaceholder(2), body);
    const std::vector<CPSlideObject*> objects = master->ObjectsInZOrder();
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back(), body);
    EXPECT_NE(Log().find(u"Master Layout"), std::u16string::npos);
}

TEST_F(SlideLayoutDialogs, WithoutThePaneTheLayoutCommandChangesTheSelectedSlidesInTheNewSlideDialog)
{
    SelectTwo();
    Slide(1)->ApplyLayout(22); // the current slide: the last selected
    CPGlobalSettings::Instance().SetNewSlideDialog(0);
    // The dialog in its change mode, preset with the current slide's layout: OK gives it to
    // both selected slides as one step; the "don't show" setting it hides stays as it was.
    HeadlessScriptSetForTesting({{u"#17180", IDOK, {}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayout));
    EXPECT_NE(Log().find(u"Dialog \"New Slide\" -> OK (scripted)"), std::u16string::npos);
    EXPECT_EQ(Slide(0)->ChosenLayout(), 22);
    EXPECT_EQ(Slide(2)->ChosenLayout(), 12) << "not selected";
    EXPECT_EQ(CPGlobalSettings::Instance().newSlideDialog, 0);
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_NE(Slide(0)->ChosenLayout(), 22);

    // Cancel changes nothing.
    const int before = Slide(0)->ChosenLayout();
    HeadlessScriptSetForTesting({{u"#17180", IDCANCEL, {}}});
    EXPECT_TRUE(Command(IMP_commands_mainframe::kCmdLayoutPane));
    EXPECT_EQ(Slide(0)->ChosenLayout(), before);
}

TEST_F(SlideLayoutDialogs, TheSelectContentDialogChoosesByRadioOrPictureAndHidesThePageEffect)
{
    CPSelectContentDlg dialog;
    ASSERT_TRUE(dialog.Create(CPSelectContentDlg::IDD, nullptr));
    const HWND h = dialog.m_hWnd;
    for (int id : {55075, 55076}) {
        EXPECT_FALSE(::GetWindowLongW(::GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) << id;
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
    }
    EXPECT_EQ(::SendMessageW(::GetDlgItem(h, 55042), BM_GETCHECK, 0, 0), BST_CHECKED) << "choice 0 at start";
    // The chart's picture chooses the chart and checks its radio.
    ::SendMessageW(::GetDlgItem(h, 55046), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(dialog.m_choice, 1);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(h, 55043), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(h, 55042), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A double click on the object's radio chooses it and ends the dialog as OK.
    const HWND object = ::GetDlgItem(h, 55044);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        ::SendMessageW(object, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(dialog.m_choice, 2);
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
}

} // namespace
