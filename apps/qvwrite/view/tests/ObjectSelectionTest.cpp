// The lasting selection of inline objects: a press selects a picture (its tracker shows until a
// press elsewhere or a typed character), a press inside drags it to another place as one undo
// step, and the frame shows the picture tools while one is selected.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/DeviceRects.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/Registry.h"
#include "libs/qvcore/app/Settings.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr UINT CmdUndo = 57643, CmdRedo = 57644;

class ViewObjectSelection : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        CWView::ResetLastZoomForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestInputText(u"one\rtwo\rthree");
        TestPumpMessages();
        // Presses apart in time, so that none becomes a double click.
        UserTestClockEnableForTesting(TRUE);
        // A picture of 20 x 10 mm after "t" of the second paragraph.
        at = body->ParagraphStart(1) + 1;
        picture = new GImage(at, body);
        picture->SetSize(200, 100);
        body->InsertField(picture, TRUE);
        body->SetCaret(0);
        view->AfterEdit(view->GetPageCount());
        TestPumpMessages();
    }
    void TearDown() override
    {
        UserTestClockEnableForTesting(FALSE);
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    void Later()
    {
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
    }
    void Click(POINT p)
    {
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, p.x, p.y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, p.x, p.y);
        TestPumpMessages();
        Later();
    }
    POINT PointOf(int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(body, pos, x, y, &size);
        view->DocToDevice(x, y);
        return POINT{x + 2, y + view->ToDevice(size.cy, FALSE) / 2};
    }
    CPoint Middle() { return view->GetInlineObjectDeviceRect(body, at).CenterPoint(); }
    int Steps() const { return doc->undoStack->GetUndoCount(); }
    // Where the picture stands in the text; -1 when it is gone.
    int PictureAt() const
    {
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::Image)
                return body->fields[i]->m_nPos;
        return -1;
    }
    std::u16string Text() const
    {
        std::u16string text = body->GetTextRange(0, body->GetTextLength() - 3);
        std::replace(text.begin(), text.end(), u'\x1', u'#');
        return text;
    }
    // The darkest red value inside a client rectangle of the window's picture.
    int Darkest(RECT r)
    {
        const std::string png = m_config.file("objects.png");
        view->Invalidate();
        view->UpdateWindow();
        EXPECT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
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

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    GImage* picture = nullptr;
    int at = 0;
};

TEST_F(ViewObjectSelection, APressSelectsThePictureUntilAPressElsewhereOrATypedCharacter)
{
    const CRect box = view->GetInlineObjectDeviceRect(body, at);
    // An empty picture on white paper: only the tracker's handles are dark in its corner.
    const RECT corner{box.right - 3, box.bottom - 3, box.right, box.bottom};
    EXPECT_GT(Darkest(corner), 128);
    // An embedded object current before: a picture's selection clears it.
    view->SetCurrentOleItem(picture);
    const int steps = Steps();
    Click(Middle());
    EXPECT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), nullptr);
    EXPECT_EQ(body->caretPos, at);
    EXPECT_EQ(Steps(), steps);
    EXPECT_LT(Darkest(corner), 64);
    // The ribbon's picture tools follow the selection.
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    if (frame->IsRibbonStyle()) {
        EXPECT_TRUE(frame->m_nContextualTabs & 2);
    }
    EXPECT_EQ(CWView::GetAnnouncedPictureForTesting(), picture);
    // A second press on it keeps it selected.
    Click(Middle());
    EXPECT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);

    // A press in the text ends it.
    Click(PointOf(1));
    EXPECT_EQ(view->GetSelectedObject(CWView::PictureSlot), nullptr);
    EXPECT_EQ(CWView::GetAnnouncedPictureForTesting(), nullptr);
    if (frame->IsRibbonStyle()) {
        EXPECT_FALSE(frame->m_nContextualTabs & 2);
    }
    EXPECT_GT(Darkest(corner), 128);

    // So does a typed character, which goes in at the caret.
    Click(Middle());
    ASSERT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);
    TestInputText(u"x");
    TestPumpMessages();
    EXPECT_EQ(view->GetSelectedObject(CWView::PictureSlot), nullptr);
    EXPECT_EQ(Text(), u"one\rtx#wo\rthree");
}

TEST_F(ViewObjectSelection, TheSelectedPicturesHandlesShowTheirCursorsButAnArmedToolShowsTheCross)
{
    const CRect box = view->GetInlineObjectDeviceRect(body, at);
    const POINT handle{box.right - 2, box.bottom - 2};
    auto cursorAt = [&](POINT p) {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    const HCURSOR ibeam = ::LoadCursorW(nullptr, IDC_IBEAM);
    EXPECT_EQ(cursorAt(handle), ibeam);
    Click(Middle());
    ASSERT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);
    const HCURSOR sizing = cursorAt(handle);
    EXPECT_NE(sizing, ibeam);
    EXPECT_NE(sizing, nullptr);
    EXPECT_EQ(cursorAt(PointOf(1)), ibeam);
    // The armed frame tool shows the cross, over the handle too (Insert Frame itself would put
    // the selected picture into a frame).
    view->m_nInsertTool = CWView::InsertFrameTool;
    EXPECT_EQ(cursorAt(handle), ::LoadCursorW(nullptr, IDC_CROSS));
    EXPECT_EQ(cursorAt(PointOf(1)), ::LoadCursorW(nullptr, IDC_CROSS));
    view->m_nInsertTool = 0;
}

TEST_F(ViewObjectSelection, InsertFrameMovesTheSelectedPictureIntoAFrameWithRoomBesideIt)
{
    Click(Middle());
    ASSERT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);
    const int steps = Steps();
    Command(38576);
    EXPECT_EQ(view->m_nInsertTool, 0) << "no tool is armed";
    EXPECT_EQ(Text(), u"one\rtwo\rthree");
    EXPECT_EQ(view->GetSelectedObject(CWView::PictureSlot), nullptr);
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    CFrame* frame = body->anchoredFrames[0];
    CTextBody* content = frame->contentBody;
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->fields.GetCount(), 1);
    ASSERT_EQ(content->fields[0]->m_nKind, GField::Image);
    auto* moved = static_cast<GImage*>(content->fields[0]);
    EXPECT_EQ(moved->m_nWidth, 200);
    EXPECT_EQ(moved->m_nHeight, 100);
    // 30 beside the picture, and the frame's margins of 72 and 36.
    EXPECT_EQ(frame->width, 200 + 30 + 72);
    EXPECT_EQ(frame->height, 100 + 30 + 36);
    EXPECT_EQ(frame->GetWidth(), frame->width) << "a fixed width: the margins are inside it";
    EXPECT_EQ(frame->GetHeight(), frame->height) << "a fixed height";
    EXPECT_EQ(view->GetCaretBody(), content);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"one\rt#wo\rthree");
    EXPECT_EQ(body->anchoredFrames.GetCount(), 0);
}

TEST_F(ViewObjectSelection, DraggingThePictureMovesItAsOneStep)
{
    ASSERT_EQ(Text(), u"one\rt#wo\rthree");
    const int steps = Steps();
    // From its middle to the end of "three".
    const CPoint from = Middle();
    const POINT to = PointOf(body->GetTextLength() - 3);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, from.x + 20, from.y + 10);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, to.x, to.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    TestPumpMessages();
    Later();
    EXPECT_EQ(Text(), u"one\rtwo\rthree#");
    EXPECT_EQ(Steps(), steps + 1);
    // The moved copy keeps the picture's size.
    const int moved = PictureAt();
    ASSERT_GE(moved, 0);
    auto* copy = static_cast<GImage*>(body->GetFieldAt(moved));
    EXPECT_EQ(copy->m_nWidth, 200);
    EXPECT_EQ(copy->m_nHeight, 100);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"one\rt#wo\rthree");
    Command(CmdRedo);
    EXPECT_EQ(Text(), u"one\rtwo\rthree#");

    // To the start of the text: the picture ahead of the drop point goes, the copy stays.
    at = PictureAt();
    const CPoint again = Middle();
    const POINT start = PointOf(0);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, again.x, again.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, again.x - 20, again.y - 10);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, start.x - 2, start.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, start.x - 2, start.y);
    TestPumpMessages();
    Later();
    EXPECT_EQ(Text(), u"#one\rtwo\rthree");
}

TEST_F(ViewObjectSelection, DroppingThePictureOnItselfChangesNothing)
{
    const int steps = Steps();
    const CPoint from = Middle();
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, from.x + 1, from.y + 20);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, from.x + 1, from.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, from.x + 1, from.y);
    TestPumpMessages();
    Later();
    EXPECT_EQ(Text(), u"one\rt#wo\rthree");
    EXPECT_EQ(PictureAt(), at);
    EXPECT_EQ(body->GetFieldAt(at), picture);
    EXPECT_LE(Steps(), steps + 1);
}

TEST_F(ViewObjectSelection, ASelectedPictureIsCopiedFromTheContextMenuAndPastedElsewhere)
{
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    auto contextMenu = [&](UINT choice) {
        POINT p = Middle();
        ::ClientToScreen(view->m_hWnd, &p);
        TestPopupMenuChoose(choice);
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
        TestPumpMessages();
    };
    // Nothing selected: Copy is disabled and copies nothing.
    contextMenu(38512);
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"Orvanta Write 2004")));
    Click(Middle());
    ASSERT_EQ(view->GetSelectedObject(CWView::PictureSlot), picture);
    contextMenu(38512);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"Orvanta Write 2004")));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Pasted at the end of the text, as one step.
    body->SetSelection(body->GetTextLength() - 3, body->GetTextLength() - 3);
    const int steps = Steps();
    Command(38521);
    EXPECT_EQ(Text(), u"one\rt#wo\rthree#");
    EXPECT_EQ(Steps(), steps + 1);
    auto* copy = static_cast<GImage*>(body->GetFieldAt(body->GetTextLength() - 4));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nWidth, 200);
}

} // namespace

namespace {

// The classic bars' frame, with a picture in the second paragraph.
class ViewObjectSelectionClassic : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        CWView::ResetLastZoomForTesting();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, qvcore::kCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD classic = 7;
        RegSetValueExW(key, u"tbStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&classic), sizeof classic);
        RegCloseKey(key);
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        body = view->GetWDocument()->GetMainBody();
        body->InsertText(0, u"one\rtwo", nullptr, TRUE);
        picture = new GImage(body->ParagraphStart(1) + 1, body);
        picture->SetSize(200, 100);
        body->InsertField(picture, TRUE);
        view->AfterEdit(view->GetPageCount());
    }
    void TearDown() override
    {
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CTextBody* body = nullptr;
    GImage* picture = nullptr;
};

} // namespace

// Without a ribbon the picture bar follows the picture where the user left it floating or
// hidden; docked and shown it stays.
TEST_F(ViewObjectSelectionClassic, ThePictureBarFollowsTheSelectedPictureWhenFloatingOrHidden)
{
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->IsRibbonStyle());
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    CXTPToolBar* bar = bars->GetToolBar(23178);
    if (!bar) {
        bar = bars->Add(u"Picture", xtpBarFloating);
        ASSERT_NE(bar, nullptr);
        bar->SetBarID(23178);
    }
    struct Case {
        XTPBarPosition position;
        BOOL visible, select, after;
    } cases[] = {
        {xtpBarFloating, FALSE, TRUE, TRUE}, {xtpBarFloating, TRUE, FALSE, FALSE}, {xtpBarTop, FALSE, TRUE, TRUE},
        {xtpBarTop, TRUE, FALSE, TRUE},
    };
    for (const Case& k : cases) {
        view->SelectPicture(k.select ? nullptr : picture);
        bar->SetPosition(k.position);
        bar->SetVisible(k.visible);
        view->SelectPicture(k.select ? picture : nullptr);
        EXPECT_EQ(bool(bar->IsVisible()), bool(k.after)) << k.position << " " << k.visible << " " << k.select;
    }
}

// Client pixels and document units of the view convert both ways at its zoom and scrolling, and
// rectangles come out normalised.
TEST_F(ViewObjectSelection, ViewRectanglesConvertBetweenPixelsAndDocumentUnits)
{
    view->SetZoom(4, 200);
    view->ScrollToPosition(CPoint(30, 200));
    RECT r{300, 200, 100, 50}; // turned both ways
    DPtoLPRect(view, r);
    int left = 100, top = 50, right = 300, bottom = 200;
    view->DeviceToDoc(left, top);
    view->DeviceToDoc(right, bottom);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_NEAR(r.right - r.left, view->FromDevice(200, TRUE), 1);
    LPtoDPRect(view, r);
    EXPECT_NEAR(r.left, 100, 1);
    EXPECT_NEAR(r.bottom, 200, 1);
    POINT p{100, 50};
    DPtoLPPoint(view, p);
    EXPECT_EQ(p.x, left);
    EXPECT_EQ(p.y, top);
    RECT same{1, 2, 3, 4};
    DPtoLPRect(nullptr, same);
    EXPECT_EQ(same.right, 3);
}
