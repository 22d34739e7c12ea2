// A view's stub in the drawing layer: its context, signals, undo host, wrap-mode commands and
// the drawing clipboard between two views.
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/DrawingTypes.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using namespace qvo;

class OnePage : public CWPageGeometry {
public:
    int PageCount() override { return 1; }
    SIZE PageSize(int) override { return SIZE{2100, 2970}; }
    RECT PageWindowRect(int) override { return RECT{0, 0, 210, 297}; }
    RECT ClientRect() override { return RECT{0, 0, 400, 400}; }
};

class RecordingUI : public CCmdUI {
public:
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

struct ViewOf {
    CWDocument* doc = nullptr;
    CWnd window;
    OnePage geometry;
    std::unique_ptr<STUB_qvo_view> stub;

    void Open()
    {
        doc = new CWDocument;
        sty::setup(doc->context);
        doc->GetMainBody()->InsertText(0, u"Text of the page.", nullptr, FALSE);
        doc->LayoutAllBodies();
        window.CreateEx(0, AfxRegisterWndClass(0), u"view", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr);
        stub.reset(static_cast<STUB_qvo_view*>(RUNTIME_CLASS(C_W_qvo_view_stub)->CreateObject()));
        stub->setup(nullptr, window.m_hWnd, doc, &geometry);
    }
    void Close()
    {
        stub.reset();
        window.DestroyWindow();
        if (doc)
            doc->OnCloseDocument();
    }
    const ctx::c_ctx& Ctx() const { return stub->context(); }
    // Lays out the page areas and selects the objects through their trackers.
    void Select(std::initializer_list<TPtr<I_entity>> objects)
    {
        stub->layout()->OnPagesChanged(Ctx(), CWQVOLayout::Rebuild, {});
        TPtr<I_selection> sel = Ctx().entity<I_selection>(ctx::keys::selection);
        sel->clear(Ctx());
        for (auto& [key, group] : doc->pageGroups)
            if (TPtr<I_layout_area_site> area = query<I_layout_area_site>(stub->layout()->FindArea(key)))
                for (const TPtr<I_entity>& o : objects)
                    if (TPtr<I_tracker> t = area->tracker_of(Ctx(), query<I_trackable>(o)))
                        sel->add(Ctx(), query<I_entity>(t));
    }
    TPtr<I_the_object> Shape(const DRect& r) { return zoo::create_autoshape(doc->context, r, 1, {}); }
};

class ViewStub : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        a.Open();
    }
    void TearDown() override
    {
        a.Close();
        b.Close();
        DrawingTest::TearDown();
    }
    ViewOf a, b;
};

TEST_F(ViewStub, SetUpFillsTheViewsContextBelowTheDocuments)
{
    const ctx::c_ctx& c = a.Ctx();
    EXPECT_EQ(c.level(), ctx::level_view);
    EXPECT_EQ(c.get<void*>(STUB_qvo_view::WindowKey), static_cast<void*>(a.window.m_hWnd));
    EXPECT_DOUBLE_EQ(c.get<double>(ctx::keys::view_scale), 254.0 / 72.0);
    EXPECT_TRUE(c.entity<I_layout_site>(STUB_qvo_view::LayoutKey));
    EXPECT_EQ(c.entity<undo::I_host>(ctx::keys::undo_host).get(), static_cast<undo::I_host*>(a.stub.get()));
    EXPECT_TRUE(c.entity<I_selection>(ctx::keys::selection));
    // The document's own values show through.
    EXPECT_EQ(c.get<void*>(CWDocument::DocumentKey), static_cast<void*>(a.doc));
    EXPECT_EQ(STUB_qvo_view::MapShapeCommandId(42115), 0xa0015);
    EXPECT_EQ(STUB_qvo_view::MapShapeCommandId(42119), 0);
}

TEST_F(ViewStub, AViewChangeInvalidatesItsRectangleTruncated)
{
    ValidateRect(a.window.m_hWnd, nullptr);
    const DRect r{10.7, 20.2, 30.9, 40.5};
    a.stub->on_signal(a.Ctx(), signals::code_view_change, reinterpret_cast<LONG_PTR>(&r));
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(a.window.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty.left, 10);
    EXPECT_EQ(dirty.top, 20);
    EXPECT_EQ(dirty.right, 30);
    EXPECT_EQ(dirty.bottom, 40);
    ValidateRect(a.window.m_hWnd, nullptr);
    a.stub->on_signal(a.Ctx(), signals::code_view_change, 0);
    ASSERT_TRUE(GetUpdateRect(a.window.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty.right, 400);
}

TEST_F(ViewStub, PackedCommandsBecomeDocumentStepsOnlyWhileTheDocumentRecords)
{
    TPtr<I_the_object> shape = a.Shape({0, 0, 100, 100});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(shape), 3);
    ASSERT_TRUE(anchor);
    a.doc->recordUndo = 0;
    EXPECT_FALSE(a.stub->accepts_undo(a.Ctx()));
    anchor->impl->set_placement_mode(a.Ctx(), 5);
    const int steps = a.doc->undoStack->GetUndoCount();
    a.doc->recordUndo = 1;
    anchor->impl->set_placement_mode(a.Ctx(), 1);
    EXPECT_EQ(a.doc->undoStack->GetUndoCount(), steps + 1);
}

TEST_F(ViewStub, WrapCommandsNeedExactlyOneObjectAndSetItsMode)
{
    TPtr<I_the_object> first = a.Shape({100, 100, 300, 300}), second = a.Shape({400, 100, 600, 300});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(first), 3));
    ASSERT_TRUE(wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 4, query<I_entity>(second), 3));
    a.Select({query<I_entity>(first)});
    const struct {
        UINT id;
        INT mode;
    } commands[] = {{38807, 1}, {38804, 3}, {38808, 4}, {38803, 5}};
    for (const auto& c : commands) {
        EXPECT_TRUE(a.stub->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr)) << c.id;
        EXPECT_EQ(CWPlaceHolder::FromEntity(query<I_entity>(first))->mode, c.mode) << c.id;
        for (const auto& other : commands) {
            RecordingUI ui(other.id);
            a.stub->OnCmdMsg(other.id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
            EXPECT_EQ(ui.enabled, TRUE);
            EXPECT_EQ(ui.checked, other.mode == c.mode ? 1 : 0) << c.id << " " << other.id;
        }
    }
    a.Select({query<I_entity>(first), query<I_entity>(second)});
    RecordingUI both(38803);
    a.stub->OnCmdMsg(38803, int(CN_UPDATE_COMMAND_UI), &both, nullptr);
    EXPECT_EQ(both.enabled, FALSE);
    EXPECT_EQ(both.checked, 0);
}

TEST_F(ViewStub, APasteFromAnotherViewIsOneStepOnTheCaretsPage)
{
    TPtr<I_the_object> shape = a.Shape({100, 100, 300, 300});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(shape), 3));
    // Copy with nothing selected is the text view's.
    EXPECT_FALSE(a.stub->OnCmdMsg(57634, CN_COMMAND, nullptr, nullptr));
    a.Select({query<I_entity>(shape)});
    ASSERT_TRUE(a.stub->OnCmdMsg(57634, CN_COMMAND, nullptr, nullptr));
    b.Open();
    // The copied shapes enable the other view's paste.
    RecordingUI paste(57637);
    b.stub->OnCmdMsg(57637, int(CN_UPDATE_COMMAND_UI), &paste, nullptr);
    EXPECT_EQ(paste.enabled, TRUE);
    const int steps = b.doc->undoStack->GetUndoCount();
    ASSERT_TRUE(b.stub->OnCmdMsg(57637, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(b.doc->undoStack->GetUndoCount(), steps + 1);
    TPtr<IMP_page_group> page = b.doc->pageGroups.begin()->second;
    ASSERT_EQ(page->count(), 1);
    TPtr<I_entity> pasted = query<I_entity>(page->Objects().front());
    EXPECT_NE(pasted->identity(), shape->identity());
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(pasted);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->anchor->impl->state, GFieldAnchor::InText);
    // One undo takes the whole paste back.
    b.doc->undoStack->Undo(1);
    EXPECT_EQ(page->count(), 0);
    EXPECT_EQ(holder->anchor->impl->state, GFieldAnchor::OutOfText);
    // The shapes' format in plain memory is not what the paste reads: it enables nothing.
    auto* memory = new COleDataSource;
    memory->CacheGlobalData(STUB_qvo_view::DrawingClipboardFormat(), GlobalAlloc(GMEM_MOVEABLE, 4));
    memory->SetClipboard();
    RecordingUI memoryOnly(57637);
    b.stub->OnCmdMsg(57637, int(CN_UPDATE_COMMAND_UI), &memoryOnly, nullptr);
    EXPECT_NE(memoryOnly.enabled, TRUE);
    OleSetClipboard(nullptr);
}

} // namespace

namespace {

LONG_PTR AttributeOf(IAttributeSet* set, LONG id)
{
    LONG_PTR value = -1;
    if (set)
        set->GetAttribute1(id, &value);
    return value;
}

TEST_F(ViewStub, TheGalleryStartsTheToolOfThePickedShape)
{
    const struct {
        LONG type, subKind;
        STUB_qvo_view::Tool tool;
        LONG_PTR startArrow, endArrow;
    } cases[] = {
        {20, 0, STUB_qvo_view::Tool::Create, -1, -1},  {20, 1, STUB_qvo_view::Tool::Create, -1, 1},
        {20, 2, STUB_qvo_view::Tool::Create, 1, 1},    {20, 3, STUB_qvo_view::Tool::Curve, -1, -1},
        {20, 5, STUB_qvo_view::Tool::Scribble, -1, -1}, {32, 0, STUB_qvo_view::Tool::None, -1, -1},
        {37, 0, STUB_qvo_view::Tool::None, -1, -1},    {1, 0, STUB_qvo_view::Tool::Create, -1, -1},
        {136, 0, STUB_qvo_view::Tool::Create, -1, -1},
    };
    for (const auto& c : cases) {
        STUB_qvo_view::ShapePick pick = a.stub->PickShape(c.type, c.subKind, nullptr);
        EXPECT_EQ(pick.tool, c.tool) << c.type << "/" << c.subKind;
        ASSERT_TRUE(pick.attributes);
        EXPECT_EQ(AttributeOf(pick.attributes, 0x1D0), c.startArrow) << c.type << "/" << c.subKind;
        EXPECT_EQ(AttributeOf(pick.attributes, 0x1D1), c.endArrow) << c.type << "/" << c.subKind;
        pick.attributes->Release();
    }
}

TEST_F(ViewStub, ADrawnShapeFloatsOnItsPageAsOneStep)
{
    a.stub->layout()->OnPagesChanged(a.Ctx(), CWQVOLayout::Rebuild, {});
    auto& [key, page] = *a.doc->pageGroups.begin();
    TPtr<I_layout_area> area = a.stub->layout()->FindArea(key);
    ASSERT_TRUE(area);
    const int steps = a.doc->undoStack->GetUndoCount();
    // 10 to 30 pixels of a 210-pixel page 2100 units wide: 100 to 300 units.
    ASSERT_TRUE(a.stub->CreateShapeFromRect(1, nullptr, area, DRect{30, 40, 10, 20}));
    EXPECT_EQ(a.doc->undoStack->GetUndoCount(), steps + 1);
    ASSERT_EQ(page->count(), 1);
    TPtr<I_entity> shape = query<I_entity>(page->Objects().front());
    const DRect r = query<I_anchor>(shape)->get_rect(a.doc->context);
    EXPECT_NEAR(r.x0, 100, 1e-6);
    EXPECT_NEAR(r.y0, 200, 1e-6);
    EXPECT_NEAR(r.x1, 300, 1e-6);
    EXPECT_NEAR(r.y1, 400, 1e-6);
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(shape);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->mode, CWPlaceHolder::Floating);
    a.doc->undoStack->Undo(1);
    EXPECT_EQ(page->count(), 0);
    // Without a root group nothing is kept.
    EXPECT_FALSE(a.stub->CreateShapeFromRect(1, nullptr, {}, DRect{0, 0, 10, 10}));
}

TEST_F(ViewStub, AWidePictureIsScaledToTheTextWidth)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "ImageMagick is missing";
    const std::string png = std::string(::testing::TempDir()) + "qvw-wide-" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 20x10 xc:'#208040' '" + png + "'").c_str()), 0);
    LONG id = 0;
    TDPoint<double> size{};
    ASSERT_EQ(load_image(qvwin::FromUtf8(png), 0, id, size), ok);
    std::remove(png.c_str());
    PageFormat& f = a.doc->GetSection(0).format;
    f.RightEdge() = f.LeftMargin() + 1600;
    a.doc->GetMainBody()->SetCaret(5);
    // 1000 x 500 pixels are 2645.8 units wide: scaled to the 1600 units of text.
    GFieldAnchor* wide = a.stub->InsertPicture(id, DPoint{1000, 500}, a.Ctx());
    ASSERT_TRUE(wide);
    const DRect r = query<I_anchor>(wide->impl->object())->get_rect(a.doc->context);
    EXPECT_NEAR(r.x1 - r.x0, 1600, 0.01);
    EXPECT_NEAR(r.y1 - r.y0, 800, 0.01);
    EXPECT_EQ(wide->impl->holder->mode, CWPlaceHolder::InLine);
    EXPECT_EQ(wide->GetPos(), 5);
    GFieldAnchor* narrow = a.stub->InsertPicture(id, DPoint{96, 48}, a.Ctx());
    ASSERT_TRUE(narrow);
    const DRect n = query<I_anchor>(narrow->impl->object())->get_rect(a.doc->context);
    EXPECT_NEAR(n.x1 - n.x0, 254, 0.01);
}

} // namespace

namespace {

// Counts the document changes the command manager announces to its listening handlers.
class ChangeCounter : public O_entity_root, public signals::I_listener, public cmd::I_handler {
public:
    result32 final_construct() { return ok; }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG&) override { return {}; }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
    result32 on_signal(ctx::c_ctx, LONG code, LONG_PTR) override
    {
        changes += code == signals::code_doc_change;
        return ok;
    }
    int changes = 0;
};

TEST_F(ViewStub, OnePaintConsumesTheRefreshFlagsOfTwoUndoSteps)
{
    TPtr<I_the_object> shape = a.Shape({0, 0, 100, 100});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(shape), 3);
    ASSERT_TRUE(anchor);
    anchor->impl->set_placement_mode(a.Ctx(), 5);
    anchor->impl->set_placement_mode(a.Ctx(), 1);
    TPtr<signals::I_listener> counter = create_entity<signals::I_listener, ChangeCounter>();
    query<cmd::I_site>(cmd::get_manager(a.Ctx()))->register_handler(a.Ctx(), query<cmd::I_handler>(counter));
    a.doc->undoStack->Undo(1);
    a.doc->undoStack->Undo(1);
    EXPECT_EQ(anchor->impl->holder->mode, 3);
    EXPECT_EQ(a.Ctx().get<ULONG>(STUB_qvo_view::RefreshKey), 1u);
    HDC dc = GetDC(a.window.m_hWnd);
    a.stub->PaintLayer(dc);
    EXPECT_EQ(a.Ctx().get<ULONG>(STUB_qvo_view::RefreshKey), 0u);
    const int afterFirst = dynamic_cast<ChangeCounter*>(counter.get())->changes;
    a.stub->PaintLayer(dc);
    ReleaseDC(a.window.m_hWnd, dc);
    EXPECT_EQ(afterFirst, 1); // one update for both steps
    EXPECT_EQ(dynamic_cast<ChangeCounter*>(counter.get())->changes, afterFirst); // nothing left to update
}

// A paint puts an anchored object into the group of its anchor's page only when the anchor is
// new or its text moved it: the text flowing it onto a later page, or its object taken out of the
// group; an anchor still in place is left where it is.
TEST_F(ViewStub, APaintAttachesOnlyTheAnchorsThatAreNewOrMoved)
{
    CTextBody* main = a.doc->GetMainBody();
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"A paragraph of the page.\r";
    main->InsertText(0, text, nullptr, FALSE);
    main->ReformatAll();
    const int pos = 30 * 25;
    TPtr<I_the_object> shape = a.Shape({100, 100, 400, 300});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*main, pos, query<I_entity>(shape), CWPlaceHolder::Floating);
    ASSERT_TRUE(anchor);
    auto groupOf = [&](int page) {
        for (auto& [key, group] : a.doc->pageGroups)
            if (group->pageIndex == page)
                return group;
        return TPtr<IMP_page_group>();
    };
    auto in = [&](int page) {
        TPtr<IMP_page_group> g = groupOf(page);
        return g && g->index_of(a.Ctx(), query<I_base_object>(shape)) >= 0;
    };
    auto paint = [&] {
        HDC dc = GetDC(a.window.m_hWnd);
        a.stub->PaintLayer(dc);
        ReleaseDC(a.window.m_hWnd, dc);
    };
    ASSERT_EQ(main->FindFrameIndexAt(anchor->m_nPos), 0);
    ASSERT_TRUE(in(0));
    paint();
    EXPECT_TRUE(anchor->impl->attached_in_place());
    EXPECT_TRUE(in(0));

    // Taken out of its group by other code: the paint brings it back.
    groupOf(0)->DropObject(query<I_base_object>(shape));
    EXPECT_FALSE(anchor->impl->attached_in_place());
    paint();
    EXPECT_TRUE(in(0));
    EXPECT_TRUE(anchor->impl->attached_in_place());

    // Larger letters before it push the anchor onto a later page at the same position.
    main->SetFontSize(0, pos, 480);
    main->ReformatAll();
    a.doc->LayoutAllBodies();
    ASSERT_EQ(anchor->m_nPos, pos);
    const int page = main->FindFrameIndexAt(pos);
    ASSERT_GT(page, 0);
    EXPECT_FALSE(anchor->impl->attached_in_place());
    paint();
    EXPECT_TRUE(in(page));
    EXPECT_FALSE(in(0));
    EXPECT_TRUE(anchor->impl->attached_in_place());
}

} // namespace

namespace {

// Takes the distribution code and keeps the rectangle it was given.
class Distributor : public O_entity_root, public cmd::I_handler, public cmd::I_command {
public:
    result32 final_construct() { return ok; }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == 0xa0010 ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
    LONG id() override { return 0xa0010; }
    LONG reserved() override { return 0; }
    result32 execute(ctx::c_ctx, void* data) override
    {
        executed.push_back(*static_cast<DRect*>(data));
        return ok;
    }
    bool query(ctx::c_ctx, void*) override { return true; }
    bool can_execute(ctx::c_ctx, void*) override { return true; }
    std::vector<DRect> executed;
};

TEST_F(ViewStub, DistributionIsRelativeToThePageOfAnObjectInTheMainText)
{
    TPtr<I_the_object> inText = a.Shape({100, 100, 300, 300});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(inText), 3));
    TPtr<cmd::I_handler> handler = create_entity<cmd::I_handler, Distributor>();
    query<cmd::I_site>(cmd::get_manager(a.Ctx()))->register_handler(a.Ctx(), handler);
    auto& recorder = *dynamic_cast<Distributor*>(handler.get());
    a.Select({query<I_entity>(inText)});
    RecordingUI ui(42090);
    a.stub->OnCmdMsg(42090, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    EXPECT_EQ(ui.enabled, TRUE);
    a.stub->OnCmdMsg(42090, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(recorder.executed.size(), 1u);
    PageFormat f = a.doc->GetSection(0).Effective();
    EXPECT_EQ(recorder.executed[0], (DRect{0, 0, double(f.Width()), double(f.Height())}));
    // An object anchored in a header is not distributed.
    CTextBody* header = a.doc->GetBody(2);
    TPtr<I_the_object> inHeader = a.Shape({100, 100, 300, 300});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*header, 0, query<I_entity>(inHeader), 3);
    ASSERT_TRUE(anchor);
    TPtr<IMP_page_group> group = header->firstFrame->stub->get_page_group();
    TPtr<I_layout_area_site> area = create_layout_area(a.Ctx(), TPtr<I_layout_site>(a.stub->layout()), false);
    area->set_root_group(a.Ctx(), TPtr<I_root_group>(group.get()));
    TPtr<I_selection> sel = a.Ctx().entity<I_selection>(ctx::keys::selection);
    sel->clear(a.Ctx());
    sel->add(a.Ctx(), query<I_entity>(area->tracker_of(a.Ctx(), query<I_trackable>(inHeader))));
    RecordingUI off(42090);
    a.stub->OnCmdMsg(42090, int(CN_UPDATE_COMMAND_UI), &off, nullptr);
    EXPECT_EQ(off.enabled, FALSE);
    a.stub->OnCmdMsg(42090, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(recorder.executed.size(), 1u);
}

} // namespace

namespace {

TEST_F(ViewStub, PasteSpecialWithoutDrawingTextIsTheTextViews)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char16_t text[] = u"plain";
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(g), text, sizeof text);
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
    EXPECT_FALSE(a.stub->OnCmdMsg(38523, CN_COMMAND, nullptr, nullptr));
    RecordingUI ui(38523);
    EXPECT_FALSE(a.stub->OnCmdMsg(38523, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_EQ(ui.enabled, -1);
    // Paste with only text is the text view's too.
    EXPECT_FALSE(a.stub->OnCmdMsg(57637, CN_COMMAND, nullptr, nullptr));
}

} // namespace

namespace {

// A view window whose route takes Copy and records it.
class CopyRecordingWnd : public CWnd {
public:
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID != 57634)
            return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_COMMAND)
            ++copies;
        else if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    int copies = 0;
};

TEST_F(ViewStub, TheObjectsContextMenuSendsItsChoiceToTheOwner)
{
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(language);
    struct Restore {
        HINSTANCE old;
        HMODULE language;
        ~Restore()
        {
            AfxSetResourceHandle(old);
            ::FreeLibrary(language);
        }
    } restore{old, language};
    CopyRecordingWnd window;
    window.CreateEx(0, AfxRegisterWndClass(0), u"view", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr);
    std::unique_ptr<STUB_qvo_view> stub(static_cast<STUB_qvo_view*>(RUNTIME_CLASS(C_W_qvo_view_stub)->CreateObject()));
    stub->setup(nullptr, window.m_hWnd, a.doc, &a.geometry);
    TestPopupMenuChoose(57634); // Copy
    stub->on_signal(stub->context(), signals::code_show_context_menu, 0);
    // Without a main window the view's window takes the choice.
    EXPECT_EQ(window.copies, 1);
    stub.reset();
    window.DestroyWindow();
}

} // namespace

// The shape-format requests of the ribbon reach the selected objects with the framework's own
// records: a query fills the caller's set, an apply writes it, and a change of shape takes the
// gallery's type. The view passed the records' raw pointers where the commands hold them, which
// crashed the program as soon as the ribbon asked about a selected shape.
TEST_F(ViewStub, FormatRequestsAndAChangeOfShapeTakeTheFrameworksRecords)
{
    TPtr<I_the_object> shape = a.Shape({100, 100, 300, 300});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*a.doc->GetMainBody(), 0, query<I_entity>(shape), 3));
    a.Select({query<I_entity>(shape)});
    CLSID attributeSet{};
    CLSIDFromString(u"{F823B88D-822C-4650-A166-D8585249F72A}", &attributeSet);
    const auto newSet = [&] {
        IAttributeSet* set = nullptr;
        EXPECT_EQ(CoCreateInstance(attributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set)), S_OK);
        return set;
    };
    const auto send = [&](UINT id, UINT code, NMHDR* header) {
        header->code = code;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, header};
        EXPECT_TRUE(a.stub->OnCmdMsg(id, int(MAKELONG(WORD(code), WM_NOTIFY)), &notify, nullptr)) << code;
        return result;
    };
    // The fill written, then read back into a fresh set.
    QVATTRIBUTES_REQUEST apply{};
    apply.pSet = newSet();
    ASSERT_TRUE(apply.pSet);
    apply.pSet->SetAttribute(0x181, 0x123456);
    EXPECT_EQ(send(1001, QVN_ATTRIBUTES_APPLY, &apply.hdr), 1);
    QVATTRIBUTES_REQUEST read{};
    read.pSet = newSet();
    ASSERT_TRUE(read.pSet);
    EXPECT_EQ(send(1001, QVN_ATTRIBUTES_QUERY, &read.hdr), 1);
    LONG_PTR fill = 0;
    EXPECT_EQ(read.pSet->GetAttribute1(0x181, &fill), S_OK);
    EXPECT_EQ(fill, 0x123456);
    // A change of shape from the gallery keeps the object answering with its attributes.
    QVSHAPE_REQUEST change{};
    change.nShapeType = 3;
    send(42171, QVN_SHAPE_INSERT_GALLERY, &change.hdr);
    read.pSet->Clear();
    EXPECT_EQ(send(1001, QVN_ATTRIBUTES_QUERY, &read.hdr), 1);
    EXPECT_EQ(read.pSet->GetAttribute1(0x181, &fill), S_OK);
    apply.pSet->Release();
    read.pSet->Release();
}
