// Editing in the view, driven headless through the test input: geometry and zoom, typing and
// undo, caret keys and selections, the mouse, the clipboard, find and replace, drag and drop.
// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/view/tests/ViewTestFixture.h"
#include "apps/qvwrite/dialogs/FindReplace.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/GrowTable.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/macros/MacroMgr.h"

#include "platform/com/OleIdl.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "support/qvspell/Speller.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT CmdCopy = 38512, CmdCut = 38513, CmdPaste = 38521, CmdBold = 38535;
constexpr UINT CmdUndo = 57643, CmdFind = 38516, CmdReplace = 38524;

// Pastes and drops take the text as it is, without smart spacing, while one lives.
struct NoSmartSpacing {
    NoSmartSpacing() : kept(CWOptions::Get().m_nSmartCutPaste) { CWOptions::Get().m_nSmartCutPaste = 0; }
    ~NoSmartSpacing() { CWOptions::Get().m_nSmartCutPaste = kept; }
    NoSmartSpacing(const NoSmartSpacing&) = delete;
    NoSmartSpacing& operator=(const NoSmartSpacing&) = delete;
    INT kept;
};

class ViewEdit : public qvwtest::ViewTestFixture {
protected:
    void SetUp() override
    {
        ViewTestFixture::SetUp();
        if (!view)
            return;
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        FocusView();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    void Press(UINT vk, std::initializer_list<UINT> held = {})
    {
        for (UINT k : held)
            TestInputKey(k, TRUE);
        TestInputKeyPress(vk);
        for (UINT k : held)
            TestInputKey(k, FALSE);
        TestPumpMessages();
    }
    // The client point of a text position's caret, halfway down its line.
    POINT PointOf(int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        const BOOL insert = view->IsInsertMode();
        view->GetCaretRect(body, pos, x, y, &size);
        if (insert)
            x += size.cx / 2;
        view->DocToDevice(x, y);
        return POINT{x, y + view->ToDevice(size.cy, FALSE) / 2};
    }
    void Mouse(UINT msg, POINT p, UINT flags = 0)
    {
        (void)flags;
        TestInputMouseAt(view->m_hWnd, msg, p.x, p.y);
    }
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    // The caret alone, nothing selected.
    void Caret(int pos) { body->SetSelection(pos, pos); }
};

TEST_F(ViewEdit, GeometryAtOneHundredPercentOnA96DpiScreen)
{
    EXPECT_EQ(view->ZoomScale(), 1000);
    EXPECT_EQ(view->DeviceScale(TRUE), 378);
    EXPECT_EQ(view->ToDevice(1000, TRUE), 378);
    EXPECT_EQ(view->FromDevice(378, FALSE), 1000);
    // Three pages of one section: each adds its height and a gap.
    Type(u"a");
    Press(VK_RETURN, {VK_CONTROL});
    Press(VK_RETURN, {VK_CONTROL});
    ASSERT_EQ(view->GetPageCount(), 3);
    const int gap = view->GetPageGap(), height = PageFormat(doc->GetSection(0).Effective()).Height();
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(view->GetPageOffset(n), gap + n * (height + gap));
    // The gap above a page belongs to the page before; above the first page is page 0.
    EXPECT_EQ(view->PageFromOffset(gap + height + 1), 0);
    EXPECT_EQ(view->PageFromOffset(gap + height + gap), 1);
    EXPECT_EQ(view->PageFromOffset(0), 0);
    // A window wider than the page centres it; a narrow one keeps it 3 mm from the left.
    EXPECT_GT(view->GetPageLeft(), 30);
    view->GetParentFrame()->MoveWindow(0, 0, 400, 700);
    TestPumpMessages();
    EXPECT_EQ(view->GetPageLeft(), 30);
}

TEST_F(ViewEdit, PositionsInTheViewFollowTheCaretTheScrollAndTheZoom)
{
    std::u16string text;
    for (int i = 0; i < 4; ++i)
        text += u"page text\f";
    text += u"last page";
    body->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(view->GetPageCount(), 5);
    CRect client;
    view->GetClientRect(&client);
    int height = 0, width = 0;
    view->GetClientDocSize(height, width);
    EXPECT_EQ(height, view->FromDevice(client.Height(), FALSE));
    EXPECT_EQ(width, view->FromDevice(client.Width(), TRUE));
    // At the top only the first page shows; past the last page nothing does.
    EXPECT_TRUE(view->IsPageVisible(0));
    EXPECT_FALSE(view->IsPageVisible(2));
    EXPECT_FALSE(view->IsPageVisible(5));
    EXPECT_FALSE(view->IsPageVisible(-1));
    PageFormat f(doc->GetSection(0).Effective());
    EXPECT_EQ(view->BodyYToViewY(0, body, 0, 0), view->GetPageOffset(0) + f.TopMargin());
    EXPECT_EQ(view->BodyYToViewY(7, body, 3, 3), view->GetPageOffset(3) + f.TopMargin() + 7);
    // A frame past the chain is the last page's.
    EXPECT_EQ(view->BodyYToViewY(0, body, 0, 99), view->GetPageOffset(4) + f.TopMargin());

    // Where a position stands relative to the visible area agrees with the caret, scrolled or not.
    auto check = [&](int pos) {
        int x = 0, y = 0;
        view->GetCaretRect(body, pos, x, y, nullptr);
        view->DocToDevice(x, y);
        POINT inView{};
        view->GetPositionInView(body, pos, inView);
        EXPECT_NEAR(view->ToDevice(inView.x, TRUE), x, 1) << pos;
        EXPECT_NEAR(view->ToDevice(inView.y, FALSE), y, 1) << pos;
        // A DC mapped in document units with the body's origin draws the line where it shows.
        CClientDC dc(view);
        SetMapMode(dc.GetSafeHdc(), MM_ANISOTROPIC);
        view->PrepareMapping(dc.GetSafeHdc());
        POINT origin{};
        view->GetBodyOrigin(body, pos, origin, TRUE);
        SetWindowOrgEx(dc.GetSafeHdc(), origin.x, origin.y, nullptr);
        POINT zero{0, 0};
        LPtoDP(dc.GetSafeHdc(), &zero, 1);
        const int line = body->FindLineAt(pos);
        const int atStart = pos == body->lines[line].start ? view->ToDevice(20, TRUE) : 0;
        EXPECT_NEAR(zero.x, x - atStart, 1) << pos;
        const int page = body->FindFrameIndexAt(pos);
        int tx = 0, ty = view->GetPageOffset(page) + f.TopMargin() + body->GetLineOriginInFrame(line, page).y;
        view->DocToDevice(tx, ty);
        EXPECT_NEAR(zero.y, ty, 1) << pos;
    };
    check(2);
    check(0);
    const int onPage3 = int(text.find(u"page text", 30));
    check(onPage3 + 4);
    view->ScrollToDevicePosition(CPoint(0, view->ToDevice(view->GetPageOffset(3), FALSE)));
    EXPECT_FALSE(view->IsPageVisible(0));
    EXPECT_TRUE(view->IsPageVisible(3));
    check(onPage3 + 4);
    view->SetZoom(4, 200);
    check(onPage3 + 4);
}

TEST_F(ViewEdit, PreparingADcMapsTheMeasuringContextAtTheViewsScale)
{
    view->SetZoom(4, 200);
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    const HDC ic = CWView::GetMeasureIC();
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(GetMapMode(ic), MM_ANISOTROPIC);
    // 200 %: 500 units make 100 mm on a 96-dpi screen.
    POINT p{500, 1000};
    LPtoDP(ic, &p, 1);
    EXPECT_EQ(p.x, 378);
    EXPECT_EQ(p.y, 756);
    EXPECT_EQ(GetTextAlign(ic), UINT(TA_BASELINE | TA_UPDATECP));
    EXPECT_EQ(GetBkMode(ic), TRANSPARENT);
    // The screen's own DC keeps its pixels and the view its zoom and resolution.
    EXPECT_EQ(view->ZoomScale(), 500);
    EXPECT_EQ(view->DeviceScale(TRUE), 378);
    view->SetZoom(4, 100);
    view->OnPrepareDC(&dc);
    p = POINT{1000, 1000};
    LPtoDP(ic, &p, 1);
    EXPECT_EQ(p.x, 378);
}

TEST_F(ViewEdit, ZoomStepsKeepTheirFloorAndChangeThePaintedSize)
{
    // Narrow enough that no fit value lies between the steps.
    view->GetParentFrame()->MoveWindow(0, 0, 300, 300);
    TestPumpMessages();
    view->OnZoomIn();
    EXPECT_EQ(view->GetZoomPercent(), 200);
    EXPECT_EQ(view->ZoomScale(), 500);
    view->OnZoomIn();
    EXPECT_EQ(view->GetZoomPercent(), 200);
    view->SetZoom(4, 100);
    view->OnZoomOut();
    EXPECT_EQ(view->GetZoomPercent(), 75);
    view->OnZoomOut();
    EXPECT_EQ(view->GetZoomPercent(), 50);
    view->SetZoom(4, 5);
    EXPECT_EQ(view->GetZoomPercent(), 15);
    // The zoom dialog: OK applies its percent, Cancel nothing.
    HeadlessScriptSetForTesting({{u"#32260", IDOK, {{XS_IDC_ZOOM_PERCENT, u"150"}}}, {u"#32260", IDCANCEL, {}}});
    Command(38622);
    EXPECT_EQ(view->GetZoomPercent(), 150);
    Command(38622);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(view->GetZoomPercent(), 150);

    // The paper's painted width halves from 100 % to 50 %.
    view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
    auto paperWidth = [&](int percent) {
        view->SetZoom(4, percent);
        const std::string png = m_config.file("zoom" + std::to_string(percent) + ".png");
        EXPECT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
        HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        int white = 0;
        for (int x = 0; x < 1000; ++x)
            white += GetPixel(dc, x, 100) == RGB(255, 255, 255);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return white;
    };
    const int full = paperWidth(100), half = paperWidth(50);
    EXPECT_NEAR(full, view->DeviceScale(TRUE) * 2100 / 1000, 2);
    EXPECT_NEAR(half * 2, full, 3);
}

TEST_F(ViewEdit, TheWheelScrollsFifteenMillimetresAndCtrlWheelZooms)
{
    for (int i = 0; i < 120; ++i)
        body->InsertText(body->GetTextLength() - 3, u"line\r", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_GT(view->GetPageCount(), 1);
    const int top = view->GetScrollY();
    TestInputMouseAt(view->m_hWnd, WM_MOUSEWHEEL, 100, 100, -120);
    TestPumpMessages();
    // Scrolling is kept in whole pixels: 150 units within a pixel.
    EXPECT_NEAR(view->GetScrollY() - top, 150, view->FromDevice(1, FALSE));
    TestInputKey(VK_CONTROL, TRUE);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEWHEEL, 100, 100, 120);
    TestPumpMessages();
    TestInputKey(VK_CONTROL, FALSE);
    EXPECT_GT(view->GetZoomPercent(), 100);
}

TEST_F(ViewEdit, AWheelTurnRelayedByTheRegisteredMessageScrollsAsTheWheelDoes)
{
    for (int i = 0; i < 120; ++i)
        body->InsertText(body->GetTextLength() - 3, u"line\r", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    view->SetFocus();
    const int top = view->GetScrollY();
    const UINT relayed = ::RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    view->SendMessage(relayed, WPARAM(-120), MAKELPARAM(100, 100));
    TestPumpMessages();
    EXPECT_NEAR(view->GetScrollY() - top, 150, view->FromDevice(1, FALSE));
    view->SendMessage(relayed, WPARAM(120), MAKELPARAM(100, 100));
    TestPumpMessages();
    EXPECT_NEAR(view->GetScrollY(), top, view->FromDevice(1, FALSE));
}

TEST_F(ViewEdit, TypingIsOneUndoStepAndWaitingCharactersGoInAsOneBatch)
{
    Type(u"Hello world");
    EXPECT_EQ(Text(), u"Hello world");
    EXPECT_EQ(body->caretPos, 11);
    EXPECT_EQ(view->GetPaneText(2), CString(u"12/12"));
    const int steps = doc->undoStack->GetUndoCount();
    Type(u" again");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"Hello world");

    // 200 characters queued: 127 in the first insertion, the rest in the next.
    const int before = doc->undoStack->GetUndoCount();
    Type(std::u16string(200, u'x'));
    EXPECT_EQ(doc->undoStack->GetUndoCount(), before + 2);
    EXPECT_EQ(body->caretPos, 211);

    // The caret is 0.5 mm wide in insert mode: 2 pixels at 100 %.
    EXPECT_EQ(view->ToDevice(5, TRUE), 2);
}

TEST_F(ViewEdit, KeysMoveTheCaretAndShiftExtendsTheSelection)
{
    Type(u"one two three");
    Press(VK_HOME);
    EXPECT_EQ(body->caretPos, 0);
    Press(VK_RIGHT, {VK_SHIFT});
    Press(VK_RIGHT, {VK_SHIFT});
    Press(VK_RIGHT, {VK_SHIFT});
    EXPECT_EQ(body->selStart, 0);
    EXPECT_EQ(body->selEnd, 3);
    Press(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(body->selEnd, 2);
    // Left without Shift collapses to the selection's start.
    Press(VK_LEFT);
    EXPECT_EQ(body->caretPos, 0);
    EXPECT_EQ(body->selStart, body->selEnd);
    struct Case {
        UINT key;
        std::initializer_list<UINT> held;
        int from, to;
    };
    const Case cases[] = {
        {VK_RIGHT, {VK_CONTROL}, 0, 4}, {VK_RIGHT, {VK_CONTROL}, 8, 13}, {VK_LEFT, {VK_CONTROL}, 6, 4},
        {VK_END, {}, 2, 13},           {VK_HOME, {VK_CONTROL}, 9, 0},  {VK_END, {VK_CONTROL}, 0, 13},
    };
    for (const Case& c : cases) {
        Caret(c.from);
        Press(c.key, c.held);
        EXPECT_EQ(body->caretPos, c.to) << c.key << " from " << c.from;
    }
    // Typing over a selection replaces it.
    body->SetSelection(4, 7);
    Type(u"2");
    EXPECT_EQ(Text(), u"one 2 three");
}

TEST_F(ViewEdit, UpAndDownKeepTheColumnAcrossShortLines)
{
    Type(u"abcdefgh\rab\rabcdefgh");
    Caret(6);
    Press(VK_DOWN);
    EXPECT_EQ(body->caretPos, 11); // end of the short line
    Press(VK_DOWN);
    EXPECT_EQ(body->caretPos, 18); // back at column 6
    Press(VK_UP);
    Press(VK_UP);
    EXPECT_EQ(body->caretPos, 6);
}

TEST_F(ViewEdit, TheLastKeyOrRightPressIsKeptWithItsBodyAndLine)
{
    Type(u"abcdefgh\rab\rabcdefgh");
    EXPECT_EQ(view->GetInputPos(), nullptr) << "made by the first key press";
    Caret(6);
    view->UpdateCaret(FALSE);
    Press(VK_END);
    const CWHitTest* record = view->GetInputPos();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->pBody, body);
    EXPECT_EQ(record->nLine, 0) << "the caret's line at the press";
    Press(VK_DOWN);
    EXPECT_EQ(view->GetInputPos(), record) << "one record, overwritten";
    EXPECT_EQ(record->nLine, 1) << "the line the move went to";
    // A right press in the text takes its place there.
    Mouse(WM_RBUTTONDOWN, PointOf(20));
    Mouse(WM_RBUTTONUP, PointOf(20));
    TestPumpMessages();
    EXPECT_EQ(record->pBody, body);
    EXPECT_EQ(record->nKind, CWHitTest::HitInText);
    EXPECT_EQ(record->GetPosition(), 20);
    EXPECT_EQ(record->nLine, 2);
}

TEST_F(ViewEdit, BreaksAndDeletionKeys)
{
    Type(u"ab");
    Press(VK_RETURN, {VK_CONTROL});
    EXPECT_EQ(Text(), u"ab\r\f");
    EXPECT_EQ(view->GetPageCount(), 2);
    // The panes: page 2 of 2, its first and only line, column 1.
    EXPECT_EQ(view->GetPaneText(0), CString(u"2/2"));
    EXPECT_EQ(view->GetPaneText(1), CString(u"1/1"));
    EXPECT_EQ(view->GetPaneText(2).Left(2), CString(u"1/"));
    // Backspace after the break removes it with the paragraph end before it.
    Press(VK_BACK);
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(view->GetPageCount(), 1);
    Type(u"\r");
    Press(VK_RETURN, {VK_SHIFT});
    EXPECT_EQ(Text(), u"ab\r\n");
    Press(VK_BACK);
    Press(VK_BACK);
    // Ctrl+Backspace after a word and three spaces removes both.
    Type(u" word   ");
    Press(VK_BACK, {VK_CONTROL});
    EXPECT_EQ(Text(), u"ab ");
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), u"b ");
    // A section break adds a section and a page.
    const int sections = doc->GetSectionCount(), pages = view->GetPageCount();
    Command(38695);
    EXPECT_EQ(doc->GetSectionCount(), sections + 1);
    EXPECT_EQ(view->GetPageCount(), pages + 1);
    // Undoing it gives the headers it shared back to nobody (they stay the previous section's).
    Command(CmdUndo);
    EXPECT_EQ(doc->GetSectionCount(), sections);
    EXPECT_EQ(Text(), u"b ");
    // The caret never rests on a page break.
    body->InsertText(2, u"\f", nullptr, TRUE);
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(Text(), u"b \r\f");
    Caret(2);
    Press(VK_RIGHT);
    EXPECT_EQ(body->caretPos, 4);
    Press(VK_LEFT);
    EXPECT_EQ(body->caretPos, 2);
}

TEST_F(ViewEdit, ClicksDragsAndDoubleClicksSelect)
{
    Type(u"alpha beta gamma");
    // Presses apart in time, so that none becomes a double click.
    UserTestClockEnableForTesting(TRUE);
    auto later = [] {
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
    };
    Mouse(WM_LBUTTONDOWN, PointOf(6));
    Mouse(WM_LBUTTONUP, PointOf(6));
    TestPumpMessages();
    EXPECT_EQ(body->caretPos, 6);
    EXPECT_EQ(body->selStart, body->selEnd);
    later();

    // A drag from "beta" to the end of "gamma".
    Mouse(WM_LBUTTONDOWN, PointOf(6));
    Mouse(WM_MOUSEMOVE, PointOf(10));
    Mouse(WM_MOUSEMOVE, PointOf(16));
    Mouse(WM_LBUTTONUP, PointOf(16));
    TestPumpMessages();
    EXPECT_EQ(body->selStart, 6);
    EXPECT_EQ(body->selEnd, 16);
    later();

    // Shift+click extends from the anchor.
    Caret(0);
    TestInputKey(VK_SHIFT, TRUE);
    Mouse(WM_LBUTTONDOWN, PointOf(5));
    Mouse(WM_LBUTTONUP, PointOf(5));
    TestPumpMessages();
    TestInputKey(VK_SHIFT, FALSE);
    EXPECT_EQ(body->selStart, 0);
    EXPECT_EQ(body->selEnd, 5);
    later();

    // A double click selects the word.
    const POINT p = PointOf(8);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    TestPumpMessages();
    EXPECT_EQ(body->selStart, 6);
    EXPECT_EQ(body->selEnd, 10);
    // Only the second release's delayed click remains, and it fires once.
    const int clicks = view->GetDelayedClickCount();
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    EXPECT_EQ(view->GetDelayedClickCount(), clicks + 1);

    // A press in the left margin selects the line.
    POINT margin = PointOf(0);
    margin.x -= view->ToDevice(60, TRUE);
    Caret(3);
    Mouse(WM_LBUTTONDOWN, margin);
    Mouse(WM_LBUTTONUP, margin);
    TestPumpMessages();
    EXPECT_EQ(body->selStart, 0);
    EXPECT_EQ(body->selEnd, 16);
    UserTestClockEnableForTesting(FALSE);
}

// A third press soon after a double click on a word selects the word's paragraph; one that
// comes later only places the caret.
TEST_F(ViewEdit, ATripleClickSelectsTheParagraph)
{
    Type(u"one two\rthree four five\rsix");
    const int second = 8, secondEnd = 24; // "three four five" and its paragraph mark
    UserTestClockEnableForTesting(TRUE);
    const POINT p = PointOf(second + 7); // in "four"
    for (int press = 0; press < 3; ++press) {
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
        TestPumpMessages();
        if (press == 1) {
            EXPECT_EQ(body->selStart, second + 6);
            EXPECT_EQ(body->selEnd, second + 10) << "the double click selects the word";
        }
    }
    EXPECT_EQ(body->selStart, second);
    EXPECT_EQ(body->selEnd, secondEnd);

    // After the double-click time the press is a click again.
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    TestPumpMessages();
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    TestPumpMessages();
    EXPECT_EQ(body->selStart, body->selEnd);
    EXPECT_EQ(body->caretPos, second + 7);
    UserTestClockEnableForTesting(FALSE);
}

TEST_F(ViewEdit, ADoubleClickOnAWordShowsTheMiniBarWhoseChoiceActsOnTheWord)
{
    Type(u"alpha beta gamma");
    UserTestClockEnableForTesting(TRUE);
    // The mini bar's bold button.
    TestPopupMenuChoose(38535);
    const POINT p = PointOf(8);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    TestPumpMessages();
    EXPECT_EQ(body->selStart, 6);
    EXPECT_EQ(body->selEnd, 10);
    EXPECT_TRUE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(2).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(12).m_wEffects & GFontStyle::Bold);
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    // Between two spaces there is no word: no mini bar, so the next choice stays queued.
    Caret(16);
    Type(u"  ");
    const int between = 17;
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    TestPopupMenuChoose(38545);
    const POINT q = PointOf(between);
    Mouse(WM_LBUTTONDOWN, q);
    Mouse(WM_LBUTTONUP, q);
    Mouse(WM_LBUTTONDOWN, q);
    Mouse(WM_LBUTTONUP, q);
    TestPumpMessages();
    EXPECT_EQ(body->selStart, body->selEnd);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ShowMiniBar(CPoint(0, 0)), 38545u);
    UserTestClockEnableForTesting(FALSE);
}

TEST_F(ViewEdit, AStylesShortcutAppliesItToTheWordAtTheCaret)
{
    Type(u"plain words here");
    NamedStyleEntry strong;
    strong.SetName(u"(m) Shortcut");
    strong.font = 1;
    strong.para = -1;
    strong.type = 4 | 2; // Ctrl+Shift
    strong.code = SHORT(u'1');
    const int index = doc->AddNamedStyle(strong, FALSE);
    Caret(8);
    auto keyDown = [&](WPARAM key) {
        MSG msg{view->m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
        return view->PreTranslateMessage(&msg);
    };
    // Without the modifiers, or with another key, nothing is taken.
    EXPECT_FALSE(keyDown(u'1'));
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKey(VK_SHIFT, TRUE);
    TestPumpMessages();
    EXPECT_FALSE(keyDown(u'2'));
    EXPECT_TRUE(keyDown(u'1'));
    TestInputKey(VK_SHIFT, FALSE);
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    // "words" took the style, its neighbours did not.
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(7)].style, index);
    EXPECT_NE(body->charRuns[body->FindCharRunAt(4)].style, index);
    EXPECT_NE(body->charRuns[body->FindCharRunAt(13)].style, index);
}

TEST_F(ViewEdit, InsertShowsTheTypingModeInTheStatusBar)
{
    CWCustomFrameData* data = GetCustomFrameData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pStatusBar, nullptr);
    CXTPStatusBarPane* pane = data->m_pStatusBar->FindPane(CWCustomFrameData::IdMode1);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(view->IsInsertMode());
    Press(VK_INSERT);
    EXPECT_FALSE(view->IsInsertMode());
    EXPECT_EQ(pane->GetText(), CString(u"OVR"));
    // With Shift the mode stays; the pane shows it still.
    Press(VK_INSERT, {VK_SHIFT});
    EXPECT_FALSE(view->IsInsertMode());
    EXPECT_EQ(pane->GetText(), CString(u"OVR"));
    Press(VK_INSERT);
    EXPECT_EQ(pane->GetText(), CString(u"INS"));
}

TEST_F(ViewEdit, DraggingASelectionPastTheTopScrollsTwoLinesAMove)
{
    for (int i = 0; i < 80; ++i)
        body->InsertText(body->GetTextLength() - 3, u"line of text\r", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    view->ScrollToDevicePosition(CPoint(0, 600));
    TestPumpMessages();
    const int start = view->GetDeviceScrollPosition().y;
    ASSERT_GT(start, 100);
    CRect client;
    view->GetClientRect(&client);
    const POINT press{200, client.Height() / 2};
    Mouse(WM_LBUTTONDOWN, press);
    TestPumpMessages();
    const int pressed = body->caretPos;
    const int line = view->ToDevice(50, FALSE);
    for (int move = 1; move <= 2; ++move) {
        Mouse(WM_MOUSEMOVE, POINT{200, 5 + move});
        TestPumpMessages();
        EXPECT_NEAR(view->GetDeviceScrollPosition().y, start - move * 2 * line, 1) << move;
    }
    Mouse(WM_LBUTTONUP, POINT{200, 7});
    TestPumpMessages();
    // The selection reaches up to where the pointer stands.
    EXPECT_EQ(body->selEnd, pressed);
    EXPECT_LT(body->selStart, pressed);
}

TEST_F(ViewEdit, HitTestCases)
{
    Type(u"Hit test line\rsecond");
    struct Case {
        int dx, pos; // dx: document units right of the position's caret
        BYTE kind;
    } const cases[] = {
        {0, 4, CWHitTest::HitInText},
        {-20, 0, CWHitTest::HitInText},     // 2 mm left of the text still hits it
        {-40, 0, CWHitTest::HitLeftMargin}, // 4 mm left is the margin
        {500, 13, CWHitTest::HitInText},    // right of a line: its paragraph end
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        view->GetCaretRect(body, c.pos, x, y, nullptr);
        CWHitTest hit;
        hit.Init(POINT{x + c.dx + (c.pos == 4 ? 3 : 0), y + 10}, view, FALSE);
        hit.FindChar(TRUE);
        EXPECT_EQ(hit.nKind, c.kind) << c.pos << " " << c.dx;
        EXPECT_EQ(hit.GetPosition(), c.pos) << c.pos << " " << c.dx;
    }
    CWHitTest above;
    above.Init(POINT{100, -50}, view, FALSE);
    above.FindPage();
    EXPECT_EQ(above.nKind, CWHitTest::HitAbove);
    EXPECT_EQ(above.nPage, 0);
    // Above the first page and below the last, the caret keeps its place in its line: at 3 in
    // the second line, the first line's 3 above and the last line's 3 below.
    Caret(17);
    above.FindChar(TRUE);
    EXPECT_EQ(above.GetPosition(), 3);
    CWHitTest below;
    below.Init(POINT{100, view->GetPageOffset(1) + 5000}, view, FALSE);
    below.FindChar(TRUE);
    EXPECT_EQ(below.nKind, CWHitTest::HitBelow);
    EXPECT_EQ(below.GetPosition(), 17);
    // The caret past the end of a shorter line stops at that line's end.
    Caret(12);
    EXPECT_EQ(below.GetPosition(), 20);
}

TEST_F(ViewEdit, ThePointsBetweenTwoColumnsAreTheLeftMarginOfTheRightHandColumn)
{
    Type(u"x");
    PageFormat& f = doc->GetSection(0).Effective();
    f.LeftMargin() = 250;
    f.RightEdge() = 1850;
    Command(38797);
    body->InsertText(0, u"left words\r\b\rright words", nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    const ColumnBlock& block = body->columnBlocks[body->FindColumnBlockAt(0)];
    ASSERT_EQ(block.Columns(), 2);
    const int gap = block.columns[0][1];
    ASSERT_GT(gap, 20);
    const int right = 13; // "r" after the column break
    ASSERT_EQ(body->FindColumnAt(right), 1);
    int rx = 0, ry = 0, lx = 0, ly = 0;
    view->GetCaretRect(body, right, rx, ry, nullptr);
    view->GetCaretRect(body, 0, lx, ly, nullptr);
    const int columnRight = lx + block.columns[0][0];
    struct Case {
        const char* what;
        int x;
        BYTE kind;
        int pos;
    } const cases[] = {
        {"just inside the left column", columnRight - 2, CWHitTest::HitInText, -1},
        {"the gap's left end", columnRight + 2, CWHitTest::HitLeftMargin, right},
        {"the gap's middle", columnRight + gap / 2, CWHitTest::HitLeftMargin, right},
        {"the right column's first letter", rx + 3, CWHitTest::HitInText, right},
    };
    for (const Case& c : cases) {
        CWHitTest hit;
        hit.Init(POINT{c.x, ry + 10}, view, FALSE);
        hit.FindChar(TRUE);
        EXPECT_EQ(hit.nKind, c.kind) << c.what;
        if (c.pos >= 0)
            EXPECT_EQ(hit.GetPosition(), c.pos) << c.what;
        else
            EXPECT_LT(hit.GetPosition(), right) << c.what;
    }
}

TEST_F(ViewEdit, RightOfALineEndingInABreakIsAfterItsLastLetter)
{
    // The break commands end the paragraph before the break.
    Type(u"one");
    Press('\r', {VK_CONTROL});
    Type(u"two");
    Command(38797);
    body->InsertText(body->GetTextLength() - 3, u"\r\bthree", nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(Text().substr(0, 11), u"one\r\ftwo\r\bt");
    struct Case {
        const char* what;
        int inLine, end;
    } const cases[] = {{"a page break", 0, 3}, {"a column break", 5, 8}};
    for (const Case& c : cases) {
        ASSERT_EQ(body->FindLineAt(c.inLine), body->FindLineAt(c.end)) << c.what;
        body->SetCaret(c.inLine);
        view->UpdateCaret(FALSE);
        int x = 0, y = 0;
        view->GetCaretRect(body, c.end, x, y, nullptr);
        CWHitTest hit;
        hit.Init(POINT{x + 60, y + 10}, view, FALSE);
        hit.FindChar(TRUE);
        EXPECT_EQ(hit.GetPosition(), c.end) << c.what;
        Press(VK_END);
        EXPECT_EQ(body->caretPos, c.end) << c.what;
    }
}

// A break read from a file may follow a letter: End, Backspace and Delete treat it as a
// character of its own, and take it with the paragraph end only when one comes before it.
TEST_F(ViewEdit, KeysAtAPageBreakWithAndWithoutAParagraphEndBeforeIt)
{
    struct Case {
        const char16_t* text;
        UINT key;
        int caret;
        const char16_t* after;
        int caretAfter;
    } const cases[] = {
        {u"ab\fcd", VK_END, 0, u"ab\fcd", 2},      {u"ab\r\fcd", VK_END, 0, u"ab\r\fcd", 2},
        {u"ab\fcd", VK_BACK, 3, u"abcd", 2},        {u"ab\r\fcd", VK_BACK, 4, u"abcd", 2},
        {u"ab\fcd", VK_DELETE, 1, u"a\fcd", 1},    {u"ab\r\fcd", VK_DELETE, 2, u"abcd", 2},
        {u"ab\r\fcd", VK_DELETE, 1, u"a\r\fcd", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        body->DeleteRange(0, body->GetTextLength() - 3, TRUE);
        const std::u16string text(c.text);
        const size_t brk = text.find(u'\f');
        if (text[brk - 1] == 13) {
            body->InsertText(0, text, nullptr, TRUE);
        } else {
            body->InsertText(0, text.substr(0, brk) + text.substr(brk + 1), nullptr, TRUE);
            body->InsertChar(int(brk), u'\f', TRUE);
        }
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        ASSERT_EQ(Text(), text);
        Caret(c.caret);
        view->UpdateCaret(FALSE);
        Press(c.key);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(body->caretPos, c.caretAfter);
    }
}

TEST_F(ViewEdit, PressesInATextFrameFindItsText)
{
    Type(u"main text under the frame");
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame = new CFrame(doc, body, content, 200, 0, 800, 400, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    content->InsertText(0, u"framed words", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->SetActiveTextBody(content, TRUE);
    ASSERT_EQ(view->GetCaretBody(), content);
    auto pointIn = [&](int pos) {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(content, pos, x, y, &size);
        view->DocToDevice(x, y);
        return POINT{x + 1, y + view->ToDevice(size.cy, FALSE) / 2};
    };
    // The hit test gives the frame's text, and a press there moves the caret in it.
    const POINT at = pointIn(7);
    CWHitTest hit;
    hit.Init(at, view, TRUE);
    hit.FindChar(TRUE);
    EXPECT_EQ(hit.pBody, content);
    EXPECT_EQ(hit.nKind, CWHitTest::HitInText);
    EXPECT_EQ(hit.GetPosition(), 7);
    Mouse(WM_LBUTTONDOWN, at);
    Mouse(WM_LBUTTONUP, at);
    TestPumpMessages();
    EXPECT_EQ(view->GetCaretBody(), content);
    EXPECT_EQ(content->caretPos, 7);
    // Outside the frame the main text answers.
    int mx = 0, my = 0;
    view->GetCaretRect(body, 0, mx, my, nullptr);
    view->DocToDevice(mx, my);
    CWHitTest outside;
    outside.Init(POINT{mx + 2, my + 5}, view, TRUE);
    outside.FindChar(TRUE);
    EXPECT_EQ(outside.pBody, body);
}

TEST_F(ViewEdit, CutCopyAndPasteThroughTheClipboard)
{
    const NoSmartSpacing asItIs;
    Type(u"cut and paste");
    body->SetSelection(4, 8);
    Command(CmdCopy);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    Caret(13);
    Command(CmdPaste);
    EXPECT_EQ(Text(), u"cut and pasteand ");
    body->SetSelection(0, 4);
    Command(CmdCut);
    EXPECT_EQ(Text(), u"and pasteand ");
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"cut and pasteand ");
    // Another program's text with its own line ends.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string other = u"x\r\ny\nz";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (other.size() + 1) * 2);
    memcpy(GlobalLock(h), other.c_str(), (other.size() + 1) * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    Caret(0);
    Command(CmdPaste);
    EXPECT_EQ(Text().substr(0, 6), u"x\ry\rzc");
}

// A row of cells from the spreadsheet (its text: the cells between tabs) stands on one line of
// a new document, each cell at a stop of its own left of the right edge.
TEST_F(ViewEdit, CellsPastedFromASheetStandSideBySide)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string cells = u"Alpha\tBeta\tGamma";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (cells.size() + 1) * 2);
    memcpy(GlobalLock(h), cells.c_str(), (cells.size() + 1) * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    Command(CmdPaste);
    TestPumpMessages();
    ASSERT_EQ(Text(), cells);
    EXPECT_EQ(body->lines.GetCount() - 1, 1) << "one line";
    const int width = doc->GetSection(0).Effective().PrintableWidth();
    int right = 0;
    for (int i : {5, 10}) {
        const int t = body->FindTabIndexAt(i);
        ASSERT_GE(t, 0) << i;
        EXPECT_GE(body->tabs[t].x, right) << "the cells come one after another";
        right = body->tabs[t].x + body->tabs[t].width;
        EXPECT_LT(right, width / 2) << "a cell stands at a stop near it, not at the right edge";
    }
}

// Three lines of another program's text in a new document are three paragraphs, each laid out
// on a line of its own (the middle one was left without a line).
TEST_F(ViewEdit, ThreeLinesPastedIntoANewDocumentAreEachLaidOut)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string lines = u"Line one\r\nLine two\r\nLine three";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (lines.size() + 1) * 2);
    memcpy(GlobalLock(h), lines.c_str(), (lines.size() + 1) * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    Command(CmdPaste);
    TestPumpMessages();
    ASSERT_EQ(Text(), u"Line one\rLine two\rLine three");
    ASSERT_EQ(body->lines.GetCount() - 1, 3) << "a line for each paragraph";
    EXPECT_EQ(body->lines[0].start, 0);
    EXPECT_EQ(body->lines[1].start, 9);
    EXPECT_EQ(body->lines[2].start, 18);
    EXPECT_LT(body->lines[0].top, body->lines[1].top);
    EXPECT_LT(body->lines[1].top, body->lines[2].top);
    // As tall as the others, but for the rounding of exact heights.
    EXPECT_NEAR(body->lines[1].height, body->lines[0].height, 1) << "the middle line";
    EXPECT_NEAR(body->lines[2].top - body->lines[1].top, body->lines[1].top - body->lines[0].top, 1);
    // Each line's text starts its first piece: a piece without a start is not drawn.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(body->lines[i].segments) << i;
        EXPECT_EQ((*body->lines[i].segments)[0].end, body->lines[i].start) << "line " << i;
    }
    // The same three paragraphs copied in this program's own format and pasted after them.
    body->SetSelection(0, 29);
    Command(CmdCopy);
    Caret(29);
    Press(VK_RETURN);
    Command(CmdPaste);
    TestPumpMessages();
    ASSERT_EQ(Text(), u"Line one\rLine two\rLine three\rLine one\rLine two\rLine three");
    ASSERT_EQ(body->lines.GetCount() - 1, 6);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(body->lines[i].segments) << i;
        EXPECT_EQ((*body->lines[i].segments)[0].end, body->lines[i].start) << "line " << i;
    }
}

TEST_F(ViewEdit, CopiedTextAndRtfParseBackInLibreOffice)
{
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is missing";
    Type(u"Plain ");
    Type(u"bold");
    body->SetSelection(6, 10);
    Command(CmdBold);
    Caret(10);
    Type(u" Grüße {x}\r2nd");
    Command(38525);
    Command(CmdCopy);
    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    FORMATETC fmt{CLIPFORMAT(RegisterClipboardFormatW(u"Rich Text Format")), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&fmt, &medium), S_OK);
    const std::string rtf(static_cast<const char*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    fmt.cfFormat = CF_UNICODETEXT;
    ASSERT_EQ(data->GetData(&fmt, &medium), S_OK);
    const std::u16string text(static_cast<const char16_t*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    data->Release();
    EXPECT_EQ(text, u"Plain bold Grüße {x}\r\n2nd");
    // A bold control word (not \blue or \b0) starts the bold run.
    EXPECT_TRUE(std::regex_search(rtf, std::regex(R"(\\b([^a-z0-9]|$))"))) << rtf;

    const std::string dir = m_config.file("rtf");
    const std::string file = dir + "/copy.rtf";
    std::filesystem::create_directories(dir);
    std::ofstream(file) << rtf;
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' XDG_CONFIG_HOME='" + dir + "' /usr/bin/timeout 120 /usr/bin/soffice --headless --convert-to txt:Text copy.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir + "/copy.txt");
    std::string converted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (converted.rfind("\xEF\xBB\xBF", 0) == 0)
        converted.erase(0, 3);
    EXPECT_EQ(converted.substr(0, converted.find_last_not_of("\r\n") + 1), "Plain bold Grüße {x}\n2nd");
}

TEST_F(ViewEdit, BoldTogglesTheWordAtTheCaretAsOneStep)
{
    Type(u"make it bold");
    Caret(9);
    const int steps = doc->undoStack->GetUndoCount();
    Command(CmdBold);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    EXPECT_TRUE(body->GetFontStyleAt(10).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(2).m_wEffects & GFontStyle::Bold);
    // Mixed bold turns bold off everywhere, then on.
    body->SetSelection(5, 12);
    Command(CmdBold);
    EXPECT_FALSE(body->GetFontStyleAt(10).m_wEffects & GFontStyle::Bold);
    Command(CmdBold);
    EXPECT_TRUE(body->GetFontStyleAt(5).m_wEffects & GFontStyle::Bold);
    EXPECT_TRUE(body->GetFontStyleAt(10).m_wEffects & GFontStyle::Bold);
}

TEST_F(ViewEdit, FindSelectsTheMatchAndReplaceAllIsOneStep)
{
    // The sheet remembers its settings for the program run: the whole document is searched.
    FindHistory().clear();
    ReplaceHistory().clear();
    Type(u"one fish two fish");
    Caret(0);
    const std::u16string title = u"Find and Replace";
    HeadlessScriptSetForTesting({{title, 55203, {{55204, u"fish"}, {55191, u"1"}, {55196, u"0"}, {55193, u"0"}}}, {title, IDCANCEL, {}}});
    // The commands show the main frame's panes: the sheet is what frames without them run.
    RunFindReplaceCommand(body, CmdFind);
    EXPECT_EQ(body->selStart, 4);
    EXPECT_EQ(body->selEnd, 8);
    Caret(0);
    const int steps = doc->undoStack->GetUndoCount();
    HeadlessScriptSetForTesting({{title, 55338, {{55205, u"fish"}, {55339, u"cat"}, {55192, u"1"}, {55197, u"0"}, {55194, u"0"}}}, {title, IDCANCEL, {}}});
    RunFindReplaceCommand(body, CmdReplace);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Text(), u"one cat two cat");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
}

TEST_F(ViewEdit, DraggingTheSelectionMovesItAsOneStep)
{
    const NoSmartSpacing asItIs;
    Type(u"abc def ghi");
    body->SetSelection(0, 4);
    const int steps = doc->undoStack->GetUndoCount();
    // Press inside the selection, move past the start rectangle, release after "ghi".
    Mouse(WM_LBUTTONDOWN, PointOf(1));
    Mouse(WM_MOUSEMOVE, PointOf(6));
    Mouse(WM_MOUSEMOVE, PointOf(11));
    Mouse(WM_LBUTTONUP, PointOf(11));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"def ghiabc ");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"abc def ghi");

    // A drop on the dragged text itself changes nothing.
    body->SetSelection(4, 8);
    Mouse(WM_LBUTTONDOWN, PointOf(5));
    Mouse(WM_MOUSEMOVE, PointOf(2));
    Mouse(WM_MOUSEMOVE, PointOf(6));
    Mouse(WM_LBUTTONUP, PointOf(6));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"abc def ghi");
}

} // namespace

namespace {

// The darkest red value among the pixels of a client rectangle of a PNG.
int Darkest(const std::string& png, RECT r)
{
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            darkest = std::min<int>(darkest, GetRValue(GetPixel(dc, x, y)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return darkest;
}

TEST_F(ViewEdit, DraggedTextKeepsItsFormatsAndIsSpacedAsAPasteIs)
{
    Type(u"abc def ghi");
    body->SetSelection(0, 3);
    Command(CmdBold);
    body->SetSelection(0, 4);
    Mouse(WM_LBUTTONDOWN, PointOf(1));
    Mouse(WM_MOUSEMOVE, PointOf(6));
    Mouse(WM_MOUSEMOVE, PointOf(11));
    Mouse(WM_LBUTTONUP, PointOf(11));
    TestPumpMessages();
    // "abc " goes without its trailing space and one space parts it from "ghi".
    EXPECT_EQ(Text(), u"def ghi abc");
    EXPECT_TRUE(body->GetFontStyleAt(8).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(6).m_wEffects & GFontStyle::Bold);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"abc def ghi");
    // Dropped before its place, the text moved is the one pushed along.
    body->SetSelection(8, 11);
    Mouse(WM_LBUTTONDOWN, PointOf(9));
    Mouse(WM_MOUSEMOVE, PointOf(6));
    Mouse(WM_MOUSEMOVE, PointOf(4));
    Mouse(WM_LBUTTONUP, PointOf(4));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"abc ghi def ");
}

TEST_F(ViewEdit, DoubleClicksEnterAndLeaveTheHeaderWhichIsGreyedOtherwise)
{
    Type(u"Main text");
    PageFormat f = doc->GetSection(0).Effective();
    auto client = [&](int x, int y) {
        view->DocToDevice(x, y);
        return POINT{x, y};
    };
    const POINT header = client(f.LeftMargin() + 50, view->GetPageOffset(0) + f.TopMargin() - 100);
    // A single click there leaves the main text active.
    Mouse(WM_LBUTTONDOWN, header);
    Mouse(WM_LBUTTONUP, header);
    TestPumpMessages();
    EXPECT_EQ(doc->GetActiveBody() ? doc->GetActiveBody()->kind : 0, 0);
    Mouse(WM_LBUTTONDOWN, header);
    Mouse(WM_LBUTTONUP, header);
    TestPumpMessages();
    CTextBody* active = doc->GetActiveBody();
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->kind >= 1 && active->kind <= 3) << active->kind;
    // The drawing layer's header objects are the live ones while the header is edited.
    ASSERT_NE(view->GetDrawingStub(), nullptr);
    ASSERT_NE(view->GetDrawingStub()->layout(), nullptr);
    EXPECT_TRUE(view->GetDrawingStub()->layout()->HeaderFooterMode());
    Type(u"Head");
    // Ctrl+Enter in a header inserts no page break.
    Press(VK_RETURN, {VK_CONTROL});
    EXPECT_EQ(active->GetTextRange(0, active->GetTextLength() - 3), u"Head");
    EXPECT_EQ(Text(), u"Main text");

    // Back in the main text the header is drawn lighter than the text.
    const POINT mainText = PointOf(2);
    TestInputResetForTesting();
    UserTestClockEnableForTesting(TRUE);
    UserTestClockAdvanceForTesting(1000);
    Mouse(WM_LBUTTONDOWN, mainText);
    Mouse(WM_LBUTTONUP, mainText);
    Mouse(WM_LBUTTONDOWN, mainText);
    Mouse(WM_LBUTTONUP, mainText);
    TestPumpMessages();
    UserTestClockEnableForTesting(FALSE);
    EXPECT_EQ(doc->GetActiveBody(), body);
    EXPECT_FALSE(view->GetDrawingStub()->layout()->HeaderFooterMode());
    const std::string png = m_config.file("header.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    const POINT headerTop = client(f.LeftMargin(), view->GetPageOffset(0) + f.TopMargin() - 127);
    const POINT textTop = client(f.LeftMargin(), view->GetPageOffset(0) + f.TopMargin());
    const int headerInk = Darkest(png, RECT{headerTop.x, headerTop.y, headerTop.x + 60, textTop.y});
    const int textInk = Darkest(png, RECT{textTop.x, textTop.y, textTop.x + 60, textTop.y + 20});
    EXPECT_LT(textInk, 60);
    EXPECT_GT(headerInk, textInk + 60);
}

} // namespace

namespace {

TEST(ViewRtf, ReadsTextEffectsAndSkipsTables)
{
    struct Case {
        const char* rtf;
        bool ok;
        std::u16string text;
    } const cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}a\\b b\\b0 c\\par}", true, u"abc"},
        {"{\\rtf1 x\\line y\\tab z\\par w\\par}", true, u"x\ny\tz\rw"},
        {"{\\rtf1\\uc1 \\u8364?\\'e9\\'80{\\*\\unknown skipped}\\~}", true, u"€é€\u00A0"},
        {"{\\rtf1 {\\pict 0102}{\\info{\\title t}}ok}", true, u"ok"},
        {"not rtf", false, u""},
        {"{\\rtf1 unbalanced", false, u""},
        {"{\\rtf1 a}}", true, u"a"},
    };
    for (const Case& c : cases) {
        std::vector<RtfRun> runs;
        EXPECT_EQ(RtfToRuns(c.rtf, runs), c.ok) << c.rtf;
        std::u16string text;
        for (const RtfRun& r : runs)
            text += r.text;
        if (c.ok) {
            EXPECT_EQ(text, c.text) << c.rtf;
        }
    }
    std::vector<RtfRun> runs;
    ASSERT_TRUE(RtfToRuns("{\\rtf1 a{\\b\\i b}c}", runs));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].effects, GFontStyle::Bold | GFontStyle::Italic);
    EXPECT_EQ(runs[2].effects, 0);
    // Nesting deeper than the reader takes is refused, not recursed into.
    EXPECT_FALSE(RtfToRuns("{\\rtf1 " + std::string(5000, '{') + std::string(5000, '}') + "}", runs));
}

// A pasted paragraph that starts a new page opens with the body's page break: one marked \\pagebb
// (LibreOffice's page break) and the first of a section that starts a new page; a \\sect right
// after a \\par adds no empty paragraph. Both were read as plain paragraph ends.
TEST(ViewRtf, ParagraphsThatStartANewPageGetAPageBreak)
{
    struct Case {
        const char* rtf;
        std::u16string text;
    } const cases[] = {
        {"{\\rtf1 One\\par\\pard\\pagebb Two\\par Three}", u"One\r\fTwo\rThree"},
        {"{\\rtf1\\pard\\pagebb One\\par Two}", u"One\rTwo"},
        {"{\\rtf1 One\\par\\pard\\pagebb0 Two}", u"One\rTwo"},
        {"{\\rtf1 One\\par\\sect\\sectd\\sbkpage Two\\par\\sect\\sectd\\sbknone Three}", u"One\r\fTwo\rThree"},
        {"{\\rtf1 One\\sect Two\\sect\\sbkcol Three}", u"One\r\fTwo\rThree"},
        {"{\\rtf1 One\\page Two}", u"One\fTwo"},
        {"{\\rtf1 One{\\header x\\sect}Two}", u"OneTwo"},
    };
    for (const Case& c : cases) {
        std::vector<RtfRun> runs;
        ASSERT_TRUE(RtfToRuns(c.rtf, runs)) << c.rtf;
        std::u16string text;
        for (const RtfRun& r : runs)
            text += r.text;
        EXPECT_EQ(text, c.text) << c.rtf;
    }
}

// The RTF LibreOffice writes for a document python-docx builds from `body` (statements on `d`);
// empty when either is missing.
std::string LibreOfficeRtf(const std::string& dir, const std::string& body)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") != 0)
        return {};
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/make.py") << "import docx\nfrom docx.enum.section import WD_SECTION\nd = docx.Document()\n"
                                    << body << "d.save('" + dir + "/in.docx')\n";
    if (std::system(("/usr/bin/python3 '" + dir + "/make.py'").c_str()) != 0)
        return {};
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' XDG_CONFIG_HOME='" + dir +
                            "' /usr/bin/timeout 120 /usr/bin/soffice --headless --convert-to rtf in.docx >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::ifstream in(dir + "/in.rtf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ViewEdit, LibreOfficesRtfPastesWithItsRuns)
{
    const std::string rtf = LibreOfficeRtf(m_config.file("lo"), "p = d.add_paragraph('Plain ')\n"
                                                                 "p.add_run('bold').bold = True\n"
                                                                 "p.add_run(' and ')\n"
                                                                 "p.add_run('italic').italic = True\n"
                                                                 "d.add_paragraph('Second')\n");
    if (rtf.empty())
        GTEST_SKIP() << "LibreOffice or python3-docx is missing";

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
    memcpy(GlobalLock(h), rtf.c_str(), rtf.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(RegisterClipboardFormatW(u"Rich Text Format"), h);
    CloseClipboard();
    Command(CmdPaste);
    EXPECT_EQ(Text(), u"Plain bold and italic\rSecond");
    EXPECT_TRUE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(1).m_wEffects & GFontStyle::Bold);
    EXPECT_TRUE(body->GetFontStyleAt(17).m_wEffects & GFontStyle::Italic);
    EXPECT_FALSE(body->GetFontStyleAt(23).m_wEffects & GFontStyle::Italic);
    // One undo step takes the whole paste back.
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"");
}

// LibreOffice's page break (a paragraph marked \\pagebb) and its new-page section pasted as page
// breaks; its continuous section as a paragraph end only.
TEST_F(ViewEdit, LibreOfficesPageAndSectionBreaksPasteAsPageBreaks)
{
    const std::string rtf = LibreOfficeRtf(m_config.file("lo"), "d.add_paragraph('One')\n"
                                                "d.add_page_break()\n"
                                                "d.add_paragraph('Two')\n"
                                                "d.add_section(WD_SECTION.NEW_PAGE)\n"
                                                "d.add_paragraph('Three')\n"
                                                "d.add_section(WD_SECTION.CONTINUOUS)\n"
                                                "d.add_paragraph('Four')\n");
    if (rtf.empty())
        GTEST_SKIP() << "LibreOffice or python3-docx is missing";
    std::vector<RtfRun> runs;
    ASSERT_TRUE(RtfToRuns(rtf, runs));
    std::u16string text;
    for (const RtfRun& r : runs)
        text += r.text;
    // python-docx's page break is a paragraph of its own, which stays on the first page.
    EXPECT_EQ(text, u"One\r\r\fTwo\r\fThree\rFour");
}

} // namespace

namespace {

std::vector<std::u16string> SevenSuggestions(const std::u16string& word)
{
    std::vector<std::u16string> out;
    for (int i = 1; i <= 7; ++i)
        out.push_back(word + u"-" + std::u16string(1, char16_t(u'0' + i)));
    return out;
}

TEST_F(ViewEdit, ContextMenusGrayCopyWithoutASelectionAndOfferFiveSuggestions)
{
    Type(u"teh word");
    auto menuAt = [&](int pos, UINT choice) {
        POINT p = PointOf(pos);
        ::ClientToScreen(view->m_hWnd, &p);
        TestPopupMenuChoose(choice);
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
        TestPumpMessages();
    };
    // Nothing selected: Copy is grayed, so choosing it does nothing.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    Caret(5);
    menuAt(5, CmdCopy);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(view->m_ctxMenu.m_bShown, 1);
    body->SetSelection(4, 8);
    menuAt(5, CmdCopy);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    // A word marked misspelt: its menu holds at most five suggestions.
    CWContextMenuManager::SetSuggestionsForTesting(SevenSuggestions);
    for (int i = 0; i < 3; ++i)
        body->hyphenFlags[i] |= 0x04;
    Caret(1);
    menuAt(1, 38668);
    CWContextMenuManager::SetSuggestionsForTesting(nullptr);
    EXPECT_EQ(view->m_arrChoices.size(), 7u);
    EXPECT_EQ(Text(), u"teh-5 word");
}

// A word is checked for spelling as it is typed: the separator after it marks it when it is
// misspelt, and a correct word stays unmarked.
TEST_F(ViewEdit, ATypedWordIsCheckedWhenASeparatorEndsIt)
{
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CSpeller speller;
    speller.setPrimarySpellLanguage(1);
    CTextBody::SetSpellerForTesting(&speller);
    CWOptions& options = CWOptions::Get();
    const INT autoSpell = options.m_bAutoSpell;
    const SHORT language = options.m_nSpellLanguage;
    options.m_bAutoSpell = 1;
    options.m_nSpellLanguage = 1;
    auto marks = [&] {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i)
            out += (body->hyphenFlags[i] & 4) ? 'x' : '-';
        return out;
    };
    Type(u"a wrnog");
    EXPECT_EQ(marks(), "-------") << "a word still being typed is not judged";
    Type(u" word, anothr.");
    EXPECT_EQ(marks(), "--xxxxx-------xxxxxx-");
    options.m_bAutoSpell = autoSpell;
    options.m_nSpellLanguage = language;
    CTextBody::SetSpellerForTesting(nullptr);
}

// On plain text the text menu keeps its placeholder entry, which runs Insert Object: it says so
// (it offered to edit a field where there was none).
TEST_F(ViewEdit, TheTextMenusEntryOnPlainTextNamesTheCommandItRuns)
{
    HMENU menu = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCE(14005), RT_MENU), MAKEINTRESOURCE(14005));
    ASSERT_NE(menu, nullptr);
    HMENU text = ::GetSubMenu(menu, 1);
    ASSERT_NE(text, nullptr);
    WCHAR caption[128] = {};
    ASSERT_GT(::GetMenuStringW(text, 38597, caption, 128, MF_BYCOMMAND), 0);
    const std::u16string entry(caption);
    EXPECT_NE(entry.find(u"Object"), std::u16string::npos) << qvwin::ToUtf8(entry);
    EXPECT_EQ(entry.find(u"Field"), std::u16string::npos) << qvwin::ToUtf8(entry);
    ::DestroyMenu(menu);
}

// A quick macro is offered by the text's context menu and runs from it on the document.
TEST_F(ViewEdit, TheTextsContextMenuRunsAQuickMacro)
{
    // The script engines are a server of their own, registered as set-up does.
    HMODULE engines = LoadLibraryW(u"platform_activescript");
    auto reg = engines ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(engines, "DllRegisterServer")) : nullptr;
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
    ASSERT_NE(global, nullptr);
    ASSERT_GT(global->GetMacroModules()->GetModuleCount(), 0);
    CMFMacroModule* module = global->GetMacroModules()->GetModule(0);
    module->SetScriptLanguage(QVMACRO_VBSCRIPT);
    int found = 0, pos = 0;
    CString error;
    ASSERT_TRUE(module->ImportFromText(u"Sub Quick()\r\n Application.ActiveDocument.Text.Insert 0, \"run \"\r\nEnd Sub\r\n",
                                       1, 0, 1, found, error, pos));
    Type(u"text");
    POINT p = PointOf(2);
    ::ClientToScreen(view->m_hWnd, &p);
    const auto menuAt = [&] {
        TestPopupMenuChoose(CMacroMenuMgr::kFirstQuick);
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
        TestPumpMessages();
    };
    // Not yet a quick macro: the menu has no such entry.
    menuAt();
    EXPECT_EQ(Text(), u"text");
    ASSERT_TRUE(module->SetQuickMacro(u"Quick", 1));
    menuAt();
    EXPECT_EQ(Text(), u"run text");
    module->SetQuickMacro(u"Quick", 0);
    module->RemoveMacro(u"Quick");
}

// The ribbon's Macros button drops down the macro commands: Macros... shows the macro list,
// whose Create opens the editor at the new macro; Macro Editor opens the editor.
TEST_F(ViewEdit, TheMacrosButtonsCommandsReachTheMacroListAndTheEditor)
{
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    CXTPControl* button = ribbon->FindControl(38839);
    ASSERT_NE(button, nullptr);
    CXTPCommandBar* menu = button->GetCommandBar();
    ASSERT_NE(menu, nullptr) << "the button drops down a menu";
    ASSERT_NE(menu->GetControls()->FindControl(38607), nullptr);
    ASSERT_NE(menu->GetControls()->FindControl(38606), nullptr);
    auto editorText = [] {
        CMFSyntaxEditDoc* editor = CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc();
        std::u16string text;
        for (int i = 0; editor && i < editor->GetTextBuffer().GetLineCount(); ++i)
            text += std::u16string(CString(editor->GetTextBuffer().GetLineChars(i)).View()) + u"\n";
        return std::make_pair(editor != nullptr, text);
    };
    ASSERT_FALSE(editorText().first);
    // The menu's entries are commands of the frame, as a click on them sends.
    HeadlessScriptSetForTesting({{u"#1423", 55114, {{55113, u"Made"}}}});
    frame->SendMessage(WM_COMMAND, 38607, 0);
    TestPumpMessages();
    auto [open, text] = editorText();
    ASSERT_TRUE(open) << "Create opens the editor";
    EXPECT_NE(text.find(u"Sub Made()"), std::u16string::npos);
    CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc()->OnCloseDocument();
    TestPumpMessages();
    ASSERT_FALSE(editorText().first);
    frame->SendMessage(WM_COMMAND, 38606, 0);
    TestPumpMessages();
    EXPECT_TRUE(editorText().first) << "Macro Editor opens the editor";
    if (CMFSyntaxEditDoc* editor = CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc())
        editor->OnCloseDocument();
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
}

// The context menu of an embedded object is about that object: it is selected first.
TEST_F(ViewEdit, TheContextMenuOfAnObjectSelectsIt)
{
    Type(u"ab");
    auto* object = new GOle(1, doc->CreateItem(nullptr), body);
    object->m_nWidth = 200;
    object->m_nHeight = 100;
    body->InsertField(object, FALSE);
    doc->LayoutAllBodies();
    Caret(1);
    ASSERT_EQ(view->GetSelectedObject(CWView::OleSlot), nullptr);
    POINT p = PointOf(1);
    ::ClientToScreen(view->m_hWnd, &p);
    TestPopupMenuChoose(0);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
    TestPumpMessages();
    EXPECT_EQ(view->m_ctxMenu.m_bShown, 1);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), object);
}

TEST_F(ViewEdit, TheContextMenuShowsUnderTheMiniBar)
{
    Type(u"some words");
    body->SetSelection(5, 10);
    POINT p = PointOf(7);
    ::ClientToScreen(view->m_hWnd, &p);
    // The mini bar's bold button is among the choices beside the menu's entries.
    TestPopupMenuChoose(38535);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
    TestPumpMessages();
    EXPECT_TRUE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(2).m_wEffects & GFontStyle::Bold);
    // The menu's bar goes from the context menus once it is closed.
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetCommandBars()->GetContextMenus()->FindCommandBar(14005), nullptr);
    EXPECT_NE(frame->GetCommandBars()->GetContextMenus()->FindCommandBar(2014), nullptr);
}

} // namespace

namespace {

TEST_F(ViewEdit, TheCursorIsAnArrowOverTheSelectionAndAnIBeamOverText)
{
    Type(u"drag this text");
    body->SetSelection(5, 9);
    auto cursorAt = [&](POINT p) {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    EXPECT_EQ(cursorAt(PointOf(7)), ::LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(cursorAt(PointOf(2)), ::LoadCursorW(nullptr, IDC_IBEAM));
}

} // namespace

namespace {

TEST_F(ViewEdit, ATallDocumentScrollsOverTheWholeBarScaledToItsRange)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"page\f";
    text += u"last";
    body->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_GE(view->GetPageCount(), 40);
    const int range = view->GetVerticalPixelRange(), limit = view->GetVerticalBarLimit();
    ASSERT_GT(range, 32767);
    EXPECT_LT(limit, 32767);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    // The view's bar: the frame splitter's shared one.
    ASSERT_TRUE(view->GetScrollInfo(SB_VERT, &si, SIF_RANGE | SIF_PAGE | SIF_POS));
    EXPECT_LE(si.nMax, 32767);
    EXPECT_NEAR(si.nMax - (int(si.nPage) - 1), limit, 1);
    // The bottom reaches the last page with the bar at its end.
    view->OnScroll(MAKEWORD(0xFF, SB_BOTTOM), 0);
    EXPECT_EQ(view->GetDeviceScrollPosition().y, range);
    EXPECT_TRUE(view->IsPageVisible(view->GetPageCount() - 1));
    EXPECT_NEAR(view->GetScrollPos(SB_VERT), limit, 1);
    // The thumb halfway down the bar shows the middle of the document.
    view->OnScroll(MAKEWORD(0xFF, SB_THUMBPOSITION), UINT(limit / 2));
    EXPECT_NEAR(view->GetDeviceScrollPosition().y, range / 2, range / limit + 2);
    EXPECT_NEAR(view->GetScrollPos(SB_VERT), limit / 2, 1);
    // What is painted follows the position in the document, not the bar's value.
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    POINT origin{};
    GetViewportOrgEx(dc.GetSafeHdc(), &origin);
    EXPECT_EQ(origin.y, -view->GetDeviceScrollPosition().y);
    // A line is 5 mm; the top is 0.
    const int before = view->GetScrollY();
    view->OnScroll(MAKEWORD(0xFF, SB_LINEDOWN), 0);
    EXPECT_NEAR(view->GetScrollY() - before, 50, 2);
    view->OnScroll(MAKEWORD(0xFF, SB_TOP), 0);
    EXPECT_EQ(view->GetScrollY(), 0);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 0);
}

TEST_F(ViewEdit, ScrollingReachesPagesPast32767Pixels)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"page\f";
    text += u"last";
    body->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_GE(view->GetPageCount(), 40);
    Press(VK_END, {VK_CONTROL});
    EXPECT_GT(view->GetDeviceScrollPosition().y, 32767);
    // Page Down on the last line stays at the end of the text.
    Press(VK_NEXT);
    EXPECT_EQ(body->caretPos, body->GetTextLength() - 3);
    // From the top, Page Down moves the caret at least a line down, Page Up back to the top.
    Press(VK_HOME, {VK_CONTROL});
    Press(VK_NEXT);
    EXPECT_GT(body->FindLineAt(body->caretPos), 0);
    Press(VK_PRIOR);
    Press(VK_PRIOR);
    EXPECT_EQ(body->caretPos, 0);
    // The caret's page is on screen.
    const POINT caret = PointOf(body->caretPos);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_TRUE(client.PtInRect(caret)) << caret.x << "," << caret.y;
}

TEST_F(ViewEdit, PageDownMovesTheViewOneScreenAtATimeThroughALongDocument)
{
    // A hundred full pages of short paragraphs: steps end in pages' bottom margins, in the gaps
    // between pages and in the footers.
    std::u16string text;
    for (int line = 0; line < 5200; ++line)
        text += u"Line " + qvwin::FromUtf8(std::to_string(line)) + u"\r";
    for (const bool footers : {true, false}) {
        SCOPED_TRACE(footers ? "with footers" : "without footers");
        body->DeleteRange(0, body->GetTextLength() - 3, TRUE);
        PageFormat& format = doc->GetSection(0).format;
        format.Switches() = footers ? format.Switches() | 6 : format.Switches() & ~7;
        body->InsertText(0, text, nullptr, TRUE);
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        ASSERT_GE(view->GetPageCount(), 100);
        Press(VK_HOME, {VK_CONTROL});
        CRect client;
        view->GetClientRect(&client);
        int scroll = view->GetDeviceScrollPosition().y;
        int page = 0;
        for (int press = 1; press <= 30; ++press) {
            Press(VK_NEXT);
            const int now = view->GetDeviceScrollPosition().y;
            // One screen less the 5 mm kept in view; less when the caret stops on the last line of
            // a page whose bottom margin the step reached, and the view keeps that line in sight.
            const int screen = client.Height() - view->ToDevice(50, FALSE);
            EXPECT_LE(now - scroll, screen + 1) << "press " << press;
            EXPECT_GT(now - scroll, screen * 3 / 4) << "press " << press;
            int x = 0, y = 0;
            SIZE size{};
            view->GetCaretRect(body, body->caretPos, x, y, &size);
            const int caretPage = view->PageFromOffset(y);
            EXPECT_TRUE(caretPage == page || caretPage == page + 1)
                << "press " << press << ": page " << page + 1 << " to page " << caretPage + 1;
            EXPECT_TRUE(client.PtInRect(PointOf(body->caretPos))) << "press " << press;
            scroll = now;
            page = caretPage;
        }
        EXPECT_GE(page, 5) << "thirty screens reach past the fifth page";
        EXPECT_LT(page, 90);
        // And back: Page Up mirrors it, up to the start of the text.
        for (int press = 1; press <= 40 && body->caretPos > 0; ++press) {
            Press(VK_PRIOR);
            const int now = view->GetDeviceScrollPosition().y;
            EXPECT_LE(scroll - now, client.Height()) << "up " << press;
            int x = 0, y = 0;
            SIZE size{};
            view->GetCaretRect(body, body->caretPos, x, y, &size);
            const int caretPage = view->PageFromOffset(y);
            EXPECT_TRUE(caretPage == page || caretPage == page - 1)
                << "up " << press << ": page " << page + 1 << " to page " << caretPage + 1;
            EXPECT_TRUE(client.PtInRect(PointOf(body->caretPos))) << "up " << press;
            scroll = now;
            page = caretPage;
        }
        EXPECT_EQ(body->caretPos, 0);
    }
}

TEST_F(ViewEdit, FilesOfTheShellAreRefusedAsDrops)
{
    COleDataSource files;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    memset(GlobalLock(h), 0, 64);
    GlobalUnlock(h);
    files.CacheGlobalData(CF_HDROP, h);
    COleDataObject data;
    data.Attach(files.GetDataObject(), TRUE);
    // The feedback shows over the text, but the drop is refused.
    EXPECT_EQ(view->OnDragEnter(&data, MK_LBUTTON, PointOf(0)), DROPEFFECT(DROPEFFECT_MOVE));
    EXPECT_FALSE(view->GetDragFeedbackRect().IsRectEmpty());
    EXPECT_FALSE(view->OnDrop(&data, DROPEFFECT_MOVE, PointOf(0)));
    EXPECT_TRUE(view->GetDragFeedbackRect().IsRectEmpty());
    EXPECT_EQ(Text(), u"");
    COleDataSource text;
    const std::u16string words = u"dropped";
    HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, (words.size() + 1) * 2);
    memcpy(GlobalLock(t), words.c_str(), (words.size() + 1) * 2);
    GlobalUnlock(t);
    text.CacheGlobalData(CF_UNICODETEXT, t);
    COleDataObject other;
    other.Attach(text.GetDataObject(), TRUE);
    EXPECT_EQ(view->OnDragEnter(&other, MK_LBUTTON, PointOf(0)), DROPEFFECT(DROPEFFECT_MOVE));
    EXPECT_TRUE(view->OnDrop(&other, DROPEFFECT_MOVE, PointOf(0)));
    EXPECT_EQ(Text(), u"dropped");
}

TEST_F(ViewEdit, DraggingOverTheTextMovesTheCaretAndLeavingErasesTheFeedback)
{
    Type(u"one two three");
    COleDataSource source;
    const std::u16string words = u"x";
    HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, (words.size() + 1) * 2);
    memcpy(GlobalLock(t), words.c_str(), (words.size() + 1) * 2);
    GlobalUnlock(t);
    source.CacheGlobalData(CF_UNICODETEXT, t);
    COleDataObject data;
    data.Attach(source.GetDataObject(), TRUE);
    // The keys choose the effect.
    const struct {
        DWORD keys;
        DROPEFFECT effect;
    } cases[] = {{MK_LBUTTON, DROPEFFECT_MOVE},
                 {MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
                 {MK_LBUTTON | MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK}};
    for (const auto& c : cases) {
        EXPECT_EQ(view->OnDragEnter(&data, c.keys, PointOf(4)), c.effect) << c.keys;
        view->OnDragLeave();
    }
    // The caret follows the pointer through the text.
    Caret(0);
    view->OnDragEnter(&data, MK_LBUTTON, PointOf(8));
    EXPECT_EQ(body->caretPos, 8);
    view->OnDragLeave();

    // Over the caret's own place (so the caret stays), the focus rectangle is drawn inverted;
    // leaving the window restores the pixels exactly.
    Caret(4);
    view->UpdateWindow();
    TestPumpMessages();
    auto png = [&](const char* name) {
        const std::string path = m_config.file(name);
        EXPECT_TRUE(UserSaveWindowPng(view->m_hWnd, path.c_str()));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = png("drag-before.png");
    EXPECT_EQ(view->OnDragEnter(&data, MK_LBUTTON, PointOf(4)), DROPEFFECT(DROPEFFECT_MOVE));
    const CRect feedback = view->GetDragFeedbackRect();
    EXPECT_GE(feedback.Width(), 2);
    EXPECT_GT(feedback.Height(), 5);
    EXPECT_NE(png("drag-over.png"), before);
    view->OnDragLeave();
    EXPECT_TRUE(view->GetDragFeedbackRect().IsRectEmpty());
    EXPECT_EQ(png("drag-left.png"), before);
    // A second leave draws nothing more.
    view->OnDragLeave();
    EXPECT_EQ(png("drag-left2.png"), before);
    // Re-entering draws it again, and the drop there inserts the data.
    view->OnDragEnter(&data, MK_LBUTTON, PointOf(4));
    EXPECT_FALSE(view->GetDragFeedbackRect().IsRectEmpty());
    EXPECT_TRUE(view->OnDrop(&data, DROPEFFECT_MOVE, PointOf(4)));
    EXPECT_EQ(Text(), u"one xtwo three");
}

} // namespace

namespace {

TEST_F(ViewEdit, CaseAndSizeCommandsAreOneStepEach)
{
    Type(u"mixed Case words");
    body->SetSelection(0, 10);
    const int steps = doc->undoStack->GetUndoCount();
    Command(38885); // upper
    EXPECT_EQ(Text(), u"MIXED CASE words");
    Command(38887); // toggle
    EXPECT_EQ(Text(), u"mixed case words");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 2);
    // Without a selection the word at the caret changes.
    Caret(13);
    Command(38886); // each word
    EXPECT_EQ(Text(), u"mixed case Words");
    const int size = body->GetFontStyleAt(12).m_nSize;
    Command(38720);
    EXPECT_GT(body->GetFontStyleAt(12).m_nSize, size);
    Command(38721);
    EXPECT_EQ(body->GetFontStyleAt(12).m_nSize, size);
    Command(CmdUndo);
    EXPECT_GT(body->GetFontStyleAt(12).m_nSize, size);

    // The word count of the main text: three words.
    HeadlessScriptSetForTesting({{u"#14134", IDOK, {}}});
    Command(38625);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(view->m_lastWordCount[6], 3);
}

} // namespace

namespace {

// Dark pixels (red below 128) in a rectangle of a PNG.
int DarkPixels(const std::string& png, RECT r)
{
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            dark += GetRValue(GetPixel(dc, x, y)) < 128;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return dark;
}

TEST_F(ViewEdit, FormattingMarksShowSpacesAndParagraphEnds)
{
    Type(u"a   b\r");
    const POINT from = PointOf(1), to = PointOf(6);
    const RECT line{from.x, from.y - 12, to.x + 30, from.y + 12};
    const std::string off = m_config.file("marks-off.png"), on = m_config.file("marks-on.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, off.c_str()));
    Command(38657);
    ASSERT_TRUE(CWView::s_bShowMarks);
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, on.c_str()));
    Command(38657);
    EXPECT_FALSE(CWView::s_bShowMarks);
    // The marks are blue: their red is low, so they add dark pixels to the line.
    EXPECT_GT(DarkPixels(on, line), DarkPixels(off, line) + 5);

    // A word marked misspelt gets its red squiggle below the baseline.
    for (int i = 0; i < 1; ++i)
        body->hyphenFlags[i] |= 0x04;
    view->Invalidate(FALSE);
    const std::string spelled = m_config.file("spelling.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, spelled.c_str()));
    HBITMAP bitmap = GdiLoadBitmapPng(spelled.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int red = 0;
    const POINT a = PointOf(0);
    for (int y = a.y; y < a.y + 15; ++y)
        for (int x = a.x - 2; x < a.x + 12; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            red += GetRValue(c) > 200 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_GT(red, 2);
}

TEST_F(ViewEdit, APageBreakShowsItsLabelBetweenDotsAcrossTheLine)
{
    Type(u"a");
    Press('\r', {VK_CONTROL});
    Type(u"b");
    int at = 0;
    while (at < body->GetTextLength() - 3 && body->text[at] != 12)
        ++at;
    ASSERT_LT(at, body->GetTextLength() - 3);
    // The first page in the window; the break's line, from well right of the "a" to past the
    // middle of the text width.
    body->SetCaret(0);
    view->UpdateCaret(FALSE);
    view->ScrollToPosition(CPoint(0, 0));
    TestPumpMessages();
    const POINT from = PointOf(at);
    const RECT band{from.x + 60, from.y - 10, from.x + 300, from.y + 10};
    ASSERT_GT(band.top, 0);
    const std::string off = m_config.file("break-off.png"), on = m_config.file("break-on.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, off.c_str()));
    Command(38657);
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, on.c_str()));
    Command(38657);
    EXPECT_EQ(DarkPixels(off, band), 0);
    EXPECT_GT(DarkPixels(on, band), 20);
}

} // namespace

namespace {

TEST_F(ViewEdit, FrameOrderExchangesAndMarksTheDocumentModified)
{
    std::vector<CFrame*> frames;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(new CFrame(doc, body, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0));
        body->anchoredFrames.Append(frames.back());
    }
    auto* framed = new CTextBody(doc, CTextBody::FrameBody);
    framed->firstFrame = frames[3];
    doc->bodies.push_back(framed);
    // Disabled in the main text.
    Command(39012);
    EXPECT_EQ(body->anchoredFrames[3], frames[3]);
    doc->SetModifiedFlag(FALSE);
    doc->activeBody = framed;
    Command(39012); // to back: an exchange with the first
    EXPECT_EQ(body->anchoredFrames[0], frames[3]);
    EXPECT_EQ(body->anchoredFrames[3], frames[0]);
    EXPECT_TRUE(doc->IsModified());
    Command(39011); // to front
    EXPECT_EQ(body->anchoredFrames[4], frames[3]);
    EXPECT_EQ(body->anchoredFrames[0], frames[4]);
    Command(39013); // forward on the last: nothing
    EXPECT_EQ(body->anchoredFrames[4], frames[3]);
    // Forward from the menu on the first frame: an exchange with the next.
    framed->firstFrame = frames[4];
    Command(38801);
    EXPECT_EQ(body->anchoredFrames[0], frames[1]);
    EXPECT_EQ(body->anchoredFrames[1], frames[4]);
    doc->activeBody = body;
}

TEST_F(ViewEdit, TheMenuIdsOfTheFrameOrderAreEnabledAsTheRibbonIdsAre)
{
    std::vector<CFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(new CFrame(doc, body, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0));
        body->anchoredFrames.Append(frames.back());
    }
    auto* framed = new CTextBody(doc, CTextBody::FrameBody);
    framed->firstFrame = frames[2];
    doc->bodies.push_back(framed);
    struct EnableUI : CCmdUI {
        explicit EnableUI(UINT id) { m_nID = id; }
        void Enable(BOOL on) override { enabled = on; }
        int enabled = -1;
    };
    auto enabled = [&](UINT id) {
        EnableUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    };
    // To front, to back, forward, backward.
    for (UINT id : {38779u, 38781u, 38801u, 38880u})
        EXPECT_EQ(enabled(id), FALSE) << "in the main text: " << id;
    doc->activeBody = framed;
    // The last frame goes no further up, only down.
    EXPECT_EQ(enabled(38779), FALSE);
    EXPECT_EQ(enabled(38801), FALSE);
    EXPECT_EQ(enabled(38781), TRUE);
    EXPECT_EQ(enabled(38880), TRUE);
    doc->activeBody = body;
}

} // namespace

namespace {

TEST_F(ViewEdit, PageLayoutCommands)
{
    Type(u"text");
    Command(38792); // landscape
    Command(38792); // twice changes the page once
    PageFormat& f = doc->GetSection(0).Effective();
    EXPECT_EQ(f.Width(), 2970);
    EXPECT_EQ(f.Height(), 2100);
    Command(38794); // A4 keeps landscape, margins 25.4 mm
    EXPECT_EQ(f.Width(), 2970);
    EXPECT_EQ(f.LeftMargin(), 254);
    Command(38791);
    Command(38929); // wide margins on A4 portrait
    EXPECT_EQ(f.RightEdge() - f.LeftMargin(), 1084);
    EXPECT_EQ(body->columnBlocks[0].columns[0][0], 1084);
    // Two columns on a 1600-unit text width: 782 each with a gap of 35.
    f.LeftMargin() = 250;
    f.RightEdge() = 1850;
    Command(38797);
    const ColumnBlock& block = body->columnBlocks[body->FindColumnBlockAt(0)];
    EXPECT_EQ(block.Columns(), 2);
    EXPECT_EQ(block.columns[0][0], 782);
    EXPECT_EQ(block.columns[0][1], 35);
    EXPECT_EQ(block.columns[1][0], 782);
    Command(CmdUndo);
    EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(0)].Columns(), 1);
}

} // namespace
