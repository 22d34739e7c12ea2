// The program's view with its drawing layer: shapes drawn after a command and after a gallery
// pick, selected and moved with the mouse, undone through the view, painted over the page.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using namespace qvo;

constexpr UINT CmdTextBox = 42118, CmdGallery = 42142, CmdUndo = 57643, CmdRedo = 57644;
constexpr UINT GalleryPick = 0x464;

// The shape gallery's notification as the ribbon sends it.
struct GalleryNotify {
    NMHDR hdr;
    LONG shapeType;
    LONG subKind;
    IUnknown* object;
};

class ViewHooks : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        if (!qvwtest::RegisterDrawingServers(cookies))
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        doc = view->GetWDocument();
        doc->GetMainBody()->InsertText(0, u"Text under the drawings of the first page.", nullptr, TRUE);
        doc->LayoutAllBodies();
        view->AfterEdit(0);
        TestPumpMessages();
        ASSERT_FALSE(doc->pageGroups.empty());
        page = doc->pageGroups.begin()->second;
        // The first page's top-left corner in client pixels.
        int x = 0, y = view->GetPageOffset(0);
        view->DocToDevice(x, y);
        origin = POINT{x, y};
    }
    void TearDown() override
    {
        page.reset();
        if (app)
            Finish(*app);
        qvwtest::RevokeDrawingServers(cookies);
        AppFixture::TearDown();
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        const HWND w = view->m_hWnd;
        TestInputMouseAt(w, WM_LBUTTONDOWN, origin.x + x0, origin.y + y0);
        TestPumpMessages();
        TestInputMouseAt(w, WM_MOUSEMOVE, origin.x + (x0 + x1) / 2, origin.y + (y0 + y1) / 2);
        TestPumpMessages();
        TestInputMouseAt(w, WM_MOUSEMOVE, origin.x + x1, origin.y + y1);
        TestPumpMessages();
        TestInputMouseAt(w, WM_LBUTTONUP, origin.x + x1, origin.y + y1);
        TestPumpMessages();
    }
    // The pointer comes to the point first, as a real click's does.
    void Click(int x, int y)
    {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, origin.x + x, origin.y + y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, origin.x + x, origin.y + y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, origin.x + x, origin.y + y);
        TestPumpMessages();
    }
    DRect RectOf(const TPtr<I_entity>& o) { return query<I_anchor>(o)->get_rect(doc->context); }
    // The object the view's drawing selection picked last; empty without one.
    TPtr<I_entity> Selected()
    {
        const ctx::c_ctx c = view->GetStubContext();
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        if (!sel || sel->is_empty(c))
            return {};
        TPtr<I_entity> picked = sel->last_object(c);
        TPtr<I_tracker> tracker = query<I_tracker>(picked);
        return tracker ? query<I_entity>(tracker->trackable(c)) : picked;
    }
    TPtr<I_entity> Object(size_t i) { return query<I_entity>(page->Objects().at(i)); }

    std::unique_ptr<CWApp> app;
    std::vector<DWORD> cookies;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    TPtr<IMP_page_group> page;
    POINT origin{};
};

TEST_F(ViewHooks, ShapesAreDrawnSelectedMovedAndUndoneThroughTheView)
{
    ASSERT_NE(view->GetDrawingStub(), nullptr);
    EXPECT_EQ(view->GetStubContext().level(), ctx::level_view);
    const int steps = doc->undoStack->GetUndoCount();

    // The text-box command starts its tool; the drag draws the box floating on the page.
    view->SendMessage(WM_COMMAND, CmdTextBox, 0);
    Drag(40, 40, 200, 120);
    ASSERT_EQ(page->count(), 1);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    EXPECT_EQ(CWPlaceHolder::FromEntity(Object(0))->mode, CWPlaceHolder::Floating);

    // A rectangle picked in the gallery, drawn lower on the page.
    GalleryNotify pick{{view->m_hWnd, CmdGallery, GalleryPick}, 1, 0, nullptr};
    view->SendMessage(WM_NOTIFY, CmdGallery, reinterpret_cast<LPARAM>(&pick));
    Drag(60, 200, 260, 300);
    ASSERT_EQ(page->count(), 2);
    TPtr<I_entity> box = Object(1);
    const DRect drawn = RectOf(box);
    EXPECT_LT(drawn.x0, drawn.x1);
    EXPECT_GT(drawn.y0, RectOf(Object(0)).y1);

    // A click on its edge selects it; a drag (from further down the edge, so that its press is
    // no double click) moves it as one step that the view's undo takes back.
    Click(61, 250);
    TPtr<I_selection> sel = view->GetStubContext().entity<I_selection>(ctx::keys::selection);
    ASSERT_TRUE(sel);
    ASSERT_FALSE(sel->is_empty(view->GetStubContext()));
    {
        const ctx::c_ctx c = view->GetStubContext();
        TPtr<I_entity> picked = sel->last_object(c);
        TPtr<I_tracker> tracker = query<I_tracker>(picked);
        TPtr<I_entity> target = tracker ? query<I_entity>(tracker->trackable(c)) : picked;
        ASSERT_TRUE(target);
        EXPECT_EQ(target->identity(), box->identity());
    }
    const int beforeMove = doc->undoStack->GetUndoCount();
    Drag(61, 280, 121, 320);
    const DRect moved = RectOf(box);
    EXPECT_GT(moved.x0, drawn.x0 + 50);
    EXPECT_GT(moved.y0, drawn.y0 + 50);
    EXPECT_NEAR(moved.x1 - moved.x0, drawn.x1 - drawn.x0, 1e-6);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), beforeMove + 1);
    view->SendMessage(WM_COMMAND, CmdUndo, 0);
    EXPECT_EQ(RectOf(box), drawn);
    view->SendMessage(WM_COMMAND, CmdRedo, 0);
    EXPECT_EQ(RectOf(box), moved);

    // Painted by the view into a bitmap of its client size: the rectangle's fill where it now
    // lies, over the page.
    // Painted in the view's window: the rectangle's fill where it now lies, over the page.
    const std::string png = std::string(::testing::TempDir()) + "qvw-view-hooks-" + std::to_string(getpid()) + ".png";
    view->Invalidate(TRUE);
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    HBITMAP shot = GdiLoadBitmapPng(png.c_str());
    if (!getenv("QVW_KEEP_PNG"))
        std::remove(png.c_str());
    ASSERT_TRUE(shot);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    int fill = 0;
    for (int y = origin.y + 280; y < origin.y + 330; ++y)
        for (int x = origin.x + 130; x < origin.x + 300; ++x)
            fill += GetPixel(dc, x, y) == RGB(153, 204, 255);
    SelectObject(dc, old);
    DeleteObject(shot);
    DeleteDC(dc);
    EXPECT_GT(fill, 4000);
}

// A shape's outline is as wide on screen as its width in points at the view's zoom (6 pt are
// 8 pixels at 100 %), as it prints: the view's drawing takes 254/72 units a point for the layer's
// 0.1 mm, which its viewport carries to the window's pixels.
// A shape inside a text frame on the first page: a click on it selects it, and it stays selected
// through repaints and a short scroll while the layout holds as many areas as after the first
// paint; a drag moves it within the frame; once the page is scrolled away nothing is hit there.
TEST_F(ViewHooks, AShapeInATextFrameIsHitSelectedAndDraggedUntilItsPageIsScrolledAway)
{
    CTextBody* main = doc->GetMainBody();
    std::u16string text;
    for (int i = 0; i < 120; ++i)
        text += u"Lines enough to fill several pages of the document.\r";
    main->InsertText(0, text, nullptr, FALSE);
    CFrame* frame = doc->InsertTextFrame(main, 0, 0, 0, 900, 700);
    ASSERT_TRUE(frame && frame->contentBody && frame->stub);
    const DRect inFrame{200, 150, 600, 450};
    TPtr<I_entity> shape = query<I_entity>(zoo::create_autoshape(doc->context, inFrame, 1, {}));
    ASSERT_TRUE(wdraw::InsertDrawingObject(*frame->contentBody, 0, shape, CWPlaceHolder::Floating));
    ASSERT_EQ(frame->stub->get_page_group()->count(), 1);
    doc->LayoutAllBodies();
    view->AfterEdit(0);
    view->Invalidate(FALSE);
    TestPumpMessages();
    ASSERT_GE(view->GetPageCount(), 3);
    CWQVOLayout* layout = view->GetDrawingStub()->layout();
    ASSERT_NE(layout, nullptr);
    // A point of the frame's drawing units in client pixels, as the view now stands.
    auto pixel = [&](double x, double y) {
        RECT r{};
        frame->GetPageRect(0, r, FALSE);
        int px = r.left + int(x), py = view->GetPageOffset(0) + r.top + int(y);
        view->DocToDevice(px, py);
        return POINT{px, py};
    };
    auto click = [&](POINT p) {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, p.x, p.y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, p.x, p.y);
        TestPumpMessages();
    };
    auto repaint = [&] {
        view->Invalidate(FALSE);
        TestPumpMessages();
    };
    const POINT centre = pixel(400, 300);
    click(centre);
    ASSERT_TRUE(Selected());
    EXPECT_EQ(Selected()->identity(), shape->identity());
    const TPtr<I_layout_area> area = layout->FindArea(frame->serial);
    ASSERT_TRUE(area);
    EXPECT_EQ(query<IMP_page_group>(area->root_group()).get(), frame->stub->get_page_group().get());
    const size_t areas = layout->AreaCount();
    for (int round = 0; round < 3; ++round) {
        repaint();
        view->ScrollToDevicePosition(CPoint(0, 20 * (round + 1)));
        repaint();
        ASSERT_TRUE(Selected()) << round;
        EXPECT_EQ(Selected()->identity(), shape->identity()) << round;
        EXPECT_EQ(layout->FindArea(frame->serial).get(), area.get()) << round;
        const POINT p = pixel(400, 300);
        EXPECT_EQ(layout->area_at(view->GetStubContext(), DPoint{double(p.x), double(p.y)}).get(), area.get()) << round;
        EXPECT_EQ(layout->AreaCount(), areas) << round;
    }

    // Dragged from inside by 40 x 30 pixels: the shape moves as far in the frame's units.
    const POINT from = pixel(300, 250), to{from.x + 40, from.y + 30};
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    TestPumpMessages();
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, from.x + 20, from.y + 15);
    TestPumpMessages();
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, to.x, to.y);
    TestPumpMessages();
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    TestPumpMessages();
    const DRect moved = RectOf(shape);
    EXPECT_EQ(frame->stub->get_page_group()->count(), 1);
    const double perUnit = (pixel(1000, 0).x - pixel(0, 0).x) / 1000.0;
    EXPECT_NEAR(moved.x0 - inFrame.x0, 40 / perUnit, 5);
    EXPECT_NEAR(moved.x1 - moved.x0, inFrame.x1 - inFrame.x0, 1e-6);
    EXPECT_GT(moved.y0, inFrame.y0 + 20);

    // Scrolled far down: the first page is not drawn, and its frame's shape is not hit where it
    // stood in the window.
    click(pixel(50, 650)); // the frame's text, away from the shape: nothing selected
    ASSERT_FALSE(Selected());
    const POINT before = pixel(400, 330);
    view->ScrollToDevicePosition(CPoint(0, 2500));
    repaint();
    int y = view->GetPageOffset(0) + 3000;
    int x = 0;
    view->DocToDevice(x, y);
    ASSERT_LT(y, 0) << "the first page lies above the window";
    EXPECT_NE(layout->area_at(view->GetStubContext(), DPoint{double(before.x), double(before.y)}).get(), area.get());
    EXPECT_LE(layout->AreaCount(), areas);
    click(before);
    EXPECT_FALSE(Selected());
    // That press lies in the main text, which it makes the active text; its areas then stay
    // as many however far the view scrolls and is pressed.
    EXPECT_EQ(view->GetCaretBody(), main);
    const size_t withMain = layout->AreaCount();
    for (int round = 1; round <= 2; ++round) {
        view->ScrollToDevicePosition(CPoint(0, 2500 + 300 * round));
        repaint();
        click(before);
        EXPECT_EQ(layout->AreaCount(), withMain) << round;
    }
}

TEST_F(ViewHooks, AnOutlineIsAsWideOnScreenAsItsPointsAtTheZoom)
{
    GalleryNotify pick{{view->m_hWnd, CmdGallery, GalleryPick}, 1, 0, nullptr};
    view->SendMessage(WM_NOTIFY, CmdGallery, reinterpret_cast<LPARAM>(&pick));
    Drag(60, 200, 260, 300);
    ASSERT_EQ(page->count(), 1);
    TPtr<I_the_object> object = query<I_the_object>(Object(0));
    ASSERT_TRUE(object);
    TPtr<I_shape> shape = object->get_shape(doc->context);
    smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
    ASSERT_TRUE(a);
    a->set_value(459, LONG_PTR(std::bit_cast<UINT32>(6.0f)), false); // line width, points
    a->set_value(0x1C0, 0, false);                                  // black line
    a->set_value(0x1BB, 0, false);                                  // no fill
    Click(300, 500); // away from the shape: no selection frame over its outline
    const std::string png = std::string(::testing::TempDir()) + "qvw-outline-" + std::to_string(getpid()) + ".png";
    view->Invalidate(TRUE);
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    HBITMAP shot = GdiLoadBitmapPng(png.c_str());
    if (!getenv("QVW_KEEP_PNG"))
        std::remove(png.c_str());
    ASSERT_TRUE(shot);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    // Dark runs down a column a quarter along the top side, from above the shape to below it.
    std::vector<int> runs;
    for (int y = origin.y + 150, start = -1; y <= origin.y + 350; ++y) {
        const bool dark = y < origin.y + 350 && GetRValue(GetPixel(dc, origin.x + 110, y)) < 128;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            runs.push_back(y - start);
            start = -1;
        }
    }
    SelectObject(dc, old);
    DeleteObject(shot);
    DeleteDC(dc);
    const double expected = view->ToDevice(21167, FALSE) / 1000.0; // 6 pt in 0.1 mm, to pixels
    ASSERT_EQ(runs.size(), 2u);
    for (int width : runs)
        EXPECT_NEAR(width, expected, 1.5);
}

// Records whether it was closed before the drawing layer saw the click.
class ActiveItem : public COleClientItem {
public:
    explicit ActiveItem(COleDocument* doc) : COleClientItem(doc) { m_nItemState = activeState; }
    void Close(OLECLOSE) override
    {
        closed = true;
        m_nItemState = loadedState;
    }
    bool closed = false;
};

TEST_F(ViewHooks, AClickClosesAnInPlaceActiveObjectFirst)
{
    auto* item = new ActiveItem(doc);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, origin.x + 300, origin.y + 500);
    TestPumpMessages();
    EXPECT_FALSE(item->closed);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, origin.x + 300, origin.y + 500);
    TestPumpMessages();
    EXPECT_TRUE(item->closed);
    // That press selects nothing: the mouse is not captured for a selection.
    EXPECT_NE(::GetCapture(), view->m_hWnd);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, origin.x + 300, origin.y + 500);
    TestPumpMessages();

    doc->RemoveItem(item);
    delete item;
}

} // namespace

// Pages made and dropped by the layout reach the view's drawing layout at once, before the view
// looks at its pages again.
TEST_F(ViewHooks, PagesAddedAndRemovedReachTheDrawingLayoutAtOnce)
{
    ASSERT_NE(view->GetDrawingStub(), nullptr);
    CWQVOLayout* layout = view->GetDrawingStub()->layout();
    ASSERT_NE(layout, nullptr);
    auto inStep = [&] {
        if (layout->PageAreaCount() != doc->pageGroups.size())
            return false;
        for (auto& [key, group] : doc->pageGroups)
            if (!layout->FindArea(key))
                return false;
        return true;
    };
    ASSERT_TRUE(inStep());
    CTextBody* main = doc->GetMainBody();
    const int end = main->GetTextLength() - 3;
    main->InsertText(end, u"\x0C\x0C\x0C", nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_GE(doc->pageGroups.size(), 4u);
    EXPECT_TRUE(inStep());
    main->DeleteRange(end, main->GetTextLength() - 3, FALSE);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->pageGroups.size(), 1u);
    EXPECT_TRUE(inStep());
}
