#include "apps/qvshow/ui/Tool.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "platform/com/ObjBase.h"
#include "apps/qvshow/text/Text.h"
#include "support/graphics/public/GraphicsInterfaces.h"

namespace {

CPRectF BoundsOf(CPSlideObject* o)
{
    CPRectF r{};
    o->GetBoundingRect(r);
    return r;
}

// The tool over a slide with two filled boxes, one slide point a pixel of a test window.
class Tools : public qvshowtest::ShowTest, public IPToolHost {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        m_doc = NewDoc();
        m_window.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 720, 540}, nullptr, 0, nullptr);
        CPSlide* slide = m_doc->GetSelection()->GetCurrentSlide();
        ASSERT_TRUE(slide);
        for (const CPRectF& box : {CPRectF{100, 100, 200, 200}, CPRectF{300, 100, 400, 200}}) {
            CPSlideObject* o = slide->NewObject(1, &box);
            ASSERT_TRUE(o);
            o->SetAttribute(443, 1);
            m_objects.push_back(o);
        }
        m_tool.SetView(this);
        m_doc->AddObserver(&m_hints);
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->RemoveObserver(&m_hints);
        m_window.DestroyWindow();
        m_doc.reset();
        ShowTest::TearDown();
    }
    CPDoc* ToolDocument() override { return m_doc.get(); }
    HWND ToolWindow() override { return m_window.m_hWnd; }
    POINT SlideToDevice(float x, float y) override { return POINT{LONG(x), LONG(y)}; }
    void InvalidateTool() override { ++m_invalidated; }
    int ActivateObject(CPSlideObject* object, const MSG* msg, int mode) override
    {
        m_activated.push_back(Activation{object, msg ? msg->message : 0, msg ? msg->wParam : 0, mode});
        return 0;
    }
    struct Activation {
        CPSlideObject* object;
        UINT message;
        WPARAM wParam;
        int mode;
    };
    std::vector<Activation> m_activated;

    bool Selected(int i) { return m_doc->GetSelection()->IsObjectIdSelected(m_objects[size_t(i)]->GetId()); }
    void Click(float x, float y, UINT flags = 0)
    {
        m_tool.OnLButtonDown(MK_LBUTTON | flags, x, y);
        m_tool.OnLButtonUp(flags, x, y);
    }
    void Drag(float x0, float y0, float x1, float y1, UINT flags = 0)
    {
        m_tool.OnLButtonDown(MK_LBUTTON | flags, x0, y0);
        m_tool.OnMouseMove(MK_LBUTTON | flags, (x0 + x1) / 2, (y0 + y1) / 2);
        m_tool.OnMouseMove(MK_LBUTTON | flags, x1, y1);
        m_tool.OnLButtonUp(flags, x1, y1);
    }

    Doc m_doc;
    CWnd m_window;
    CPTool m_tool;
    std::vector<CPSlideObject*> m_objects;
    qvshowtest::HintRecorder m_hints;
    int m_invalidated = 0;
};

} // namespace

TEST_F(Tools, ClicksSelectShiftClicksAddAndRemoveEmptyClicksDeselect)
{
    EXPECT_EQ(m_tool.State(), &CPTool::InitialState());
    Click(100, 150); // the first click goes through the initial state and is handled as a click
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
    EXPECT_TRUE(Selected(0));
    Click(300, 150, MK_SHIFT);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    Click(100, 150, MK_SHIFT); // an already selected object leaves on a Shift release
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(1));
    Click(600, 400);
    EXPECT_EQ(m_doc->GetSelection()->GetObjectCount(), 0);
    Click(300, 150);
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(m_doc->GetSelection()->GetObjectCount(), 0);
}

TEST_F(Tools, AClickInsideAFilledShapeSelectsItAndOneInsideAnEmptyOneDoesNot)
{
    Click(150, 150);
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    Click(350, 150);
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(1));
    // Without a fill only the outline takes the click.
    m_objects[0]->SetAttribute(443, 0);
    Click(150, 150);
    EXPECT_EQ(m_doc->GetSelection()->GetObjectCount(), 0);
    Click(100, 150);
    EXPECT_TRUE(Selected(0));
}

TEST_F(Tools, ARubberBandSelectsTheObjectsInside)
{
    Drag(50, 50, 250, 250);
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
    Click(600, 400);
    Drag(50, 50, 450, 250);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    // Escape ends a band without selecting.
    Click(600, 400);
    m_tool.OnLButtonDown(MK_LBUTTON, 50, 50);
    m_tool.OnMouseMove(MK_LBUTTON, 450, 250);
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(m_doc->GetSelection()->GetObjectCount(), 0);
    EXPECT_EQ(m_tool.DragMode(), int(CPTool::kDragNone));
}

TEST_F(Tools, DragsMoveTheSelectionEscapeRestoresAndEditingWaits)
{
    const CPRectF before = BoundsOf(m_objects[0]);
    Drag(100, 150, 120, 160);
    CPRectF after = BoundsOf(m_objects[0]);
    EXPECT_FLOAT_EQ(after.left - before.left, 20);
    EXPECT_FLOAT_EQ(after.top - before.top, 10);
    EXPECT_TRUE(m_hints.Saw(CPTool::kHintMoved));

    // While the drag lasts, editing commands are disabled; Escape puts everything back.
    m_tool.OnLButtonDown(MK_LBUTTON, 120, 160);
    m_tool.OnMouseMove(MK_LBUTTON, 220, 220);
    CCmdUI ui;
    ui.m_nID = 57637;
    EXPECT_TRUE(m_tool.OnCmdMsg(57637, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    m_tool.OnLButtonUp(0, 220, 220);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[0]).left, after.left);
    EXPECT_FALSE(m_tool.OnCmdMsg(57637, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));

    // A right drag moves too and says so with its own hint.
    m_tool.OnRButtonDown(MK_RBUTTON, 120, 160);
    m_tool.OnMouseMove(MK_RBUTTON, 130, 160);
    m_tool.OnRButtonUp(0, 130, 160);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[0]).left, after.left + 10);
    EXPECT_TRUE(m_hints.Saw(CPTool::kHintRightMoved));
}

TEST_F(Tools, AClickIntoAnEmptyPresentationAddsTheFirstSlide)
{
    CPDoc* doc = m_doc.get();
    doc->GetSelection()->DeleteSlides(0);
    while (doc->Slides()->GetCount() > 0) {
        doc->GetSelection()->SelectSlide(doc->Slides()->GetFirst().get(), CPSelection::kReplace);
        doc->GetSelection()->DeleteSlides(0);
    }
    ASSERT_EQ(doc->Slides()->GetCount(), 0);
    Click(10, 10);
    EXPECT_EQ(doc->Slides()->GetCount(), 1);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
}

// ---- the tracker: handles, resizing, moving, activation ----

TEST_F(Tools, AHandleDragResizesAsOneUndoStepAndEscapeRestores)
{
    Click(150, 100); // on the top outline
    ASSERT_TRUE(Selected(0));
    // The bottom-right handle sits just outside the corner (a pixel a point here).
    CPObjectTracker* tracker = m_tool.GetTracker();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->HitTest(203, 203), 2);
    EXPECT_EQ(tracker->HitTest(96, 96), 0);
    EXPECT_EQ(tracker->HitTest(150, 150), int(CPObjectTracker::kHitBody));
    EXPECT_EQ(tracker->HitTest(120, 202), int(CPObjectTracker::kHitBand));
    EXPECT_EQ(tracker->HitTest(260, 150), int(CPObjectTracker::kHitNothing));
    // Resize cursors over handles, the slide's over an object, none elsewhere.
    EXPECT_EQ(m_tool.OnSetCursor(203, 203, WM_MOUSEMOVE), 18013);
    EXPECT_EQ(m_tool.OnSetCursor(203, 150, WM_MOUSEMOVE), 18014);
    EXPECT_EQ(m_tool.OnSetCursor(600, 400, WM_MOUSEMOVE), 0);

    Drag(203, 203, 253, 233);
    CPRectF b = BoundsOf(m_objects[0]);
    EXPECT_FLOAT_EQ(b.left, 100);
    EXPECT_FLOAT_EQ(b.top, 100);
    EXPECT_FLOAT_EQ(b.right, 253);
    EXPECT_FLOAT_EQ(b.bottom, 233);
    EXPECT_TRUE(m_hints.Saw(CPTool::kHintMoved));
    ASSERT_TRUE(m_doc->Undo());
    b = BoundsOf(m_objects[0]);
    EXPECT_FLOAT_EQ(b.right, 200);
    EXPECT_FLOAT_EQ(b.bottom, 200);
    ASSERT_TRUE(m_doc->Redo());
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[0]).right, 253);

    // Shift keeps the aspect ratio; Escape puts the box back and draws nothing further.
    m_tool.OnLButtonDown(MK_LBUTTON | MK_SHIFT, 256, 236);
    m_tool.OnMouseMove(MK_LBUTTON | MK_SHIFT, 400, 260);
    b = BoundsOf(m_objects[0]);
    EXPECT_NEAR((b.right - b.left) / (b.bottom - b.top), 153.0f / 133.0f, 0.01f);
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    m_tool.OnLButtonUp(0, 400, 260);
    b = BoundsOf(m_objects[0]);
    EXPECT_FLOAT_EQ(b.right, 253);
    EXPECT_FLOAT_EQ(b.bottom, 233);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
}

TEST_F(Tools, MovingSeveralObjectsIsOneUndoStep)
{
    Click(100, 150);
    Click(300, 150, MK_SHIFT);
    Drag(300, 150, 330, 170); // from the selected second object: the whole selection moves
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[0]).left, 130);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[1]).left, 330);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[1]).top, 120);
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[0]).left, 100);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[1]).left, 300);
    // A right press while the left button drags changes nothing; the left release ends it.
    m_tool.OnLButtonDown(MK_LBUTTON, 300, 150);
    m_tool.OnMouseMove(MK_LBUTTON, 340, 150);
    m_tool.OnRButtonDown(MK_LBUTTON | MK_RBUTTON, 340, 150);
    EXPECT_EQ(m_tool.State(), &CPTool::TransformState());
    m_tool.OnLButtonUp(MK_RBUTTON, 340, 150);
    EXPECT_FLOAT_EQ(BoundsOf(m_objects[1]).left, 340);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
}

TEST_F(Tools, TabWrapsAndTypingOrDoubleClickingActivates)
{
    CPSelection* selection = m_doc->GetSelection();
    CPSlide* slide = selection->GetCurrentSlide();
    const std::vector<CPSlideObject*> order = slide->ObjectsInZOrder();
    ASSERT_GE(order.size(), 2u);
    Click(600, 400); // the first event leaves the initial state, which takes no characters
    m_tool.OnChar(VK_TAB, 1, 0);
    ASSERT_EQ(selection->GetObjectCount(), 1);
    EXPECT_EQ(selection->Objects().front(), order.front());
    for (size_t i = 1; i <= order.size(); ++i) {
        m_tool.OnChar(VK_TAB, 1, 0);
        EXPECT_EQ(selection->Objects().front(), order[i % order.size()]) << i;
    }

    // A letter with one shape selected makes it hold text and starts editing it.
    selection->DeselectObjects(0);
    Click(300, 150);
    m_tool.OnChar('A', 1, 0);
    ASSERT_EQ(m_activated.size(), 1u);
    EXPECT_EQ(m_activated[0].object, m_objects[1]);
    EXPECT_EQ(m_activated[0].message, UINT(WM_CHAR));
    EXPECT_EQ(m_activated[0].wParam, WPARAM('A'));
    EXPECT_EQ(m_activated[0].mode, 4);
    ASSERT_TRUE(m_objects[1]->GetText());
    EXPECT_EQ(m_objects[1]->GetVerticalAnchor(), 1);
    // Two selected objects take no letter; none selected hands it to the title.
    Click(100, 150, MK_SHIFT);
    m_tool.OnChar('B', 1, 0);
    EXPECT_EQ(m_activated.size(), 1u);
    selection->DeselectObjects(0);
    m_tool.OnChar('C', 1, 0);
    CPSlideObject* title = slide->FindPlaceholder(13);
    if (!title)
        title = slide->FindPlaceholder(15);
    if (title) {
        ASSERT_EQ(m_activated.size(), 2u);
        EXPECT_EQ(m_activated[1].object, title);
    } else {
        EXPECT_EQ(m_activated.size(), 1u);
    }

    // A double-click on a selected object's body activates it.
    m_activated.clear();
    Click(300, 150);
    m_tool.OnLButtonDown(MK_LBUTTON, 300, 150);
    m_tool.OnLButtonDblClk(MK_LBUTTON, 300, 150);
    m_tool.OnLButtonUp(0, 300, 150);
    ASSERT_EQ(m_activated.size(), 1u);
    EXPECT_EQ(m_activated[0].message, UINT(WM_LBUTTONDBLCLK));
    EXPECT_EQ(m_activated[0].object, m_objects[1]);
}

// ---- drawing tools ----

class DrawingTools : public Tools {
protected:
    void SetUp() override
    {
        Tools::SetUp();
        m_doc->Settings().snapToGrid = 0;
        m_slide = m_doc->GetSelection()->GetCurrentSlide();
        m_count = m_slide->ObjectCount();
    }
    // The object the last tool made: the only selection.
    CPSlideObject* Made()
    {
        CPSelection* selection = m_doc->GetSelection();
        return selection->GetObjectCount() == 1 ? selection->Objects().front() : nullptr;
    }
    CPSlide* m_slide = nullptr;
    int m_count = 0;
};

TEST_F(DrawingTools, AClickMakesAFiftyPointTextBoxAsOneUndoStep)
{
    m_tool.ChooseShapeTool(CPTool::kKindTextBox, 0);
    EXPECT_EQ(m_tool.GetCreatingKind(), int(CPTool::kKindTextBox));
    EXPECT_EQ(m_tool.OnSetCursor(10, 10, WM_MOUSEMOVE), int(CPTool::kCursorCross));
    Click(500, 300);
    ASSERT_EQ(m_slide->ObjectCount(), m_count + 1);
    CPSlideObject* box = Made();
    ASSERT_TRUE(box);
    const CPRectF b = BoundsOf(box);
    EXPECT_FLOAT_EQ(b.left, 500);
    EXPECT_FLOAT_EQ(b.top, 300);
    EXPECT_FLOAT_EQ(b.right, 550);
    EXPECT_FLOAT_EQ(b.bottom, 350);
    EXPECT_TRUE(m_hints.Saw(CPTool::kHintCreated));
    // The tool serves one object; the creation kind stays stored but is not reported.
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
    EXPECT_EQ(m_tool.GetCreatingKind(), 0);
    EXPECT_EQ(m_tool.CreationKind(), int(CPTool::kKindTextBox));
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(m_slide->ObjectCount(), m_count);
}

TEST_F(DrawingTools, ADraggedTextBoxTakesTheDraggedBoxAndIsActivated)
{
    m_tool.ChooseShapeTool(CPTool::kKindTextBox, 0);
    m_activated.clear();
    Drag(500, 300, 700, 360);
    ASSERT_EQ(m_slide->ObjectCount(), m_count + 1);
    CPSlideObject* box = Made();
    ASSERT_TRUE(box);
    const CPRectF b = BoundsOf(box);
    EXPECT_FLOAT_EQ(b.left, 500);
    EXPECT_FLOAT_EQ(b.top, 300);
    EXPECT_FLOAT_EQ(b.right, 700);
    EXPECT_FLOAT_EQ(b.bottom, 360);
    ASSERT_EQ(m_activated.size(), 1u);
    EXPECT_EQ(m_activated[0].object, box);

    // One move reported, the release elsewhere (as a display's pointer may come): the box ends
    // at the release.
    m_tool.ChooseShapeTool(CPTool::kKindTextBox, 0);
    m_tool.OnLButtonDown(MK_LBUTTON, 100, 300);
    m_tool.OnMouseMove(MK_LBUTTON, 200, 340);
    m_tool.OnLButtonUp(0, 260, 380);
    CPSlideObject* second = Made();
    ASSERT_TRUE(second);
    ASSERT_NE(second, box);
    const CPRectF c = BoundsOf(second);
    EXPECT_FLOAT_EQ(c.left, 100);
    EXPECT_FLOAT_EQ(c.top, 300);
    EXPECT_FLOAT_EQ(c.right, 260);
    EXPECT_FLOAT_EQ(c.bottom, 380);
}

TEST_F(DrawingTools, ShapeDragsFollowControlAndShift)
{
    const struct {
        UINT flags;
        float x, y;
        CPRectF box;
    } cases[] = {
        {0, 460, 380, {400, 300, 460, 380}},
        {0, 340, 260, {340, 260, 400, 300}},                  // up and left: ordered corners
        {MK_CONTROL, 460, 380, {340, 220, 460, 380}},         // about the press point
        {MK_SHIFT, 460, 380, {400, 300, 480, 380}},           // a square of the larger side
        {MK_SHIFT, 490, 330, {400, 300, 490, 390}},
        {MK_SHIFT | MK_CONTROL, 460, 380, {320, 220, 480, 380}},
    };
    for (const auto& c : cases) {
        m_tool.ChooseShapeTool(1, 0);
        m_tool.OnLButtonDown(MK_LBUTTON | c.flags, 400, 300);
        m_tool.OnMouseMove(MK_LBUTTON | c.flags, 420, 320); // leaves the first stage
        m_tool.OnMouseMove(MK_LBUTTON | c.flags, c.x, c.y);
        m_tool.OnLButtonUp(c.flags, c.x, c.y);
        CPSlideObject* shape = Made();
        ASSERT_TRUE(shape) << c.flags;
        const CPRectF b = BoundsOf(shape);
        EXPECT_FLOAT_EQ(b.left, c.box.left) << c.flags << " " << c.x;
        EXPECT_FLOAT_EQ(b.top, c.box.top) << c.flags << " " << c.x;
        EXPECT_FLOAT_EQ(b.right, c.box.right) << c.flags << " " << c.x;
        EXPECT_FLOAT_EQ(b.bottom, c.box.bottom) << c.flags << " " << c.x;
    }
    EXPECT_EQ(m_slide->ObjectCount(), m_count + int(std::size(cases)));
}

TEST_F(DrawingTools, EscapeOrACommandAbandonsTheObject)
{
    m_tool.ChooseShapeTool(1, 0);
    m_tool.OnLButtonDown(MK_LBUTTON, 400, 300);
    m_tool.OnMouseMove(MK_LBUTTON, 420, 320);
    m_tool.OnMouseMove(MK_LBUTTON, 460, 380);
    ASSERT_TRUE(m_tool.NewObject());
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    m_tool.OnLButtonUp(0, 460, 380);
    EXPECT_FALSE(m_tool.NewObject());
    EXPECT_EQ(m_slide->ObjectCount(), m_count);
    EXPECT_TRUE(m_hints.Saw(CPTool::kHintMoved));
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());

    // Escape in the first stage keeps the tool; a command drops the object and the tool.
    m_tool.ChooseShapeTool(1, 0);
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(m_tool.GetCreatingKind(), 1);
    m_tool.OnLButtonDown(MK_LBUTTON, 400, 300);
    m_tool.OnMouseMove(MK_LBUTTON, 420, 320);
    EXPECT_FALSE(m_tool.OnCmdMsg(42005, 0, nullptr, nullptr));
    EXPECT_FALSE(m_tool.NewObject());
    EXPECT_EQ(m_tool.GetCreatingKind(), 0);
    m_tool.OnLButtonUp(0, 460, 380);
    EXPECT_EQ(m_slide->ObjectCount(), m_count);
}

TEST_F(DrawingTools, LinesByClicksPolylinesAndArrowheads)
{
    // Click, then click elsewhere: a straight line with an end arrowhead.
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLineArrow);
    EXPECT_EQ(m_tool.OnSetCursor(10, 10, WM_MOUSEMOVE), int(CPTool::kCursorPencil));
    Click(100, 400);
    EXPECT_TRUE(m_tool.State()->IsCreating());
    Click(300, 450);
    CPSlideObject* line = Made();
    ASSERT_TRUE(line);
    CPRectF b = BoundsOf(line);
    EXPECT_FLOAT_EQ(std::min(b.left, b.right), 100);
    EXPECT_FLOAT_EQ(std::max(b.left, b.right), 300);
    EXPECT_FLOAT_EQ(std::max(b.top, b.bottom), 450);
    LONG_PTR arrow = 0;
    IAttributeSet* attributes = line->GetAttributeSet();
    ASSERT_TRUE(attributes);
    attributes->GetAttribute1(465, &arrow);
    EXPECT_EQ(arrow, 1);
    attributes->GetAttribute1(464, &arrow);
    EXPECT_NE(arrow, 1);
    attributes->Release();

    // A polyline takes vertices until a double-click.
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLinePolyline);
    Click(100, 100);
    Click(200, 150);
    m_tool.OnMouseMove(0, 250, 100); // the rubber band follows without a button
    m_tool.OnLButtonDown(MK_LBUTTON, 300, 100);
    m_tool.OnLButtonUp(0, 300, 100);
    m_tool.OnLButtonDblClk(MK_LBUTTON, 300, 100);
    CPSlideObject* poly = Made();
    ASSERT_TRUE(poly);
    EXPECT_NE(poly, line);
    b = BoundsOf(poly);
    EXPECT_FLOAT_EQ(b.left, 100);
    EXPECT_FLOAT_EQ(b.right, 300);
    EXPECT_FLOAT_EQ(b.top, 100);
    EXPECT_FLOAT_EQ(b.bottom, 150);
    EXPECT_EQ(m_slide->ObjectCount(), m_count + 2);

    // A freehand drag records every move; a plain line dragged needs no second click.
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLineFreehand);
    m_tool.OnLButtonDown(MK_LBUTTON, 50, 50);
    for (float x : {60.f, 80.f, 90.f})
        m_tool.OnMouseMove(MK_LBUTTON, x, 50 + x / 2);
    m_tool.OnLButtonUp(0, 100, 40);
    ASSERT_TRUE(Made());
    b = BoundsOf(Made());
    EXPECT_FLOAT_EQ(b.right, 100);
    EXPECT_FLOAT_EQ(b.bottom, 95);
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLinePlain);
    Drag(400, 400, 500, 420);
    EXPECT_EQ(m_slide->ObjectCount(), m_count + 4);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
}

TEST_F(DrawingTools, ABezierCurveJoinsItsSegmentsSmoothly)
{
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLineCurve);
    EXPECT_EQ(m_tool.GetCreatingKind(), int(CPTool::kKindLine));
    // The first handle dragged out from the start, then one segment to (300, 100) whose
    // control drag goes to (350, 150).
    m_tool.OnLButtonDown(MK_LBUTTON, 100, 100);
    m_tool.OnMouseMove(MK_LBUTTON, 130, 70);
    m_tool.OnMouseMove(MK_LBUTTON, 150, 50);
    m_tool.OnLButtonUp(0, 150, 50);
    m_tool.OnMouseMove(0, 250, 120); // the preview follows without a button
    m_tool.OnLButtonDown(MK_LBUTTON, 300, 100);
    m_tool.OnMouseMove(MK_LBUTTON, 350, 150);
    m_tool.OnLButtonUp(0, 350, 150);
    EXPECT_TRUE(m_tool.State()->IsCreating());
    m_tool.OnLButtonDblClk(MK_LBUTTON, 300, 100);
    CPSlideObject* curve = Made();
    ASSERT_TRUE(curve);
    EXPECT_EQ(m_slide->ObjectCount(), m_count + 1);
    const CPRectF b = BoundsOf(curve);
    EXPECT_NEAR(b.left, 100, 1);
    EXPECT_LT(b.top, 95); // pulled up towards the first handle
    EXPECT_GT(b.right, 299);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());

    // Escape drops an unfinished curve.
    m_tool.ChooseShapeTool(CPTool::kKindLine, CPTool::kLineCurve);
    Click(100, 300);
    m_tool.OnLButtonDown(MK_LBUTTON, 200, 300);
    m_tool.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(m_slide->ObjectCount(), m_count + 1);
    EXPECT_EQ(m_tool.State(), &CPTool::SelectState());
}

TEST_F(DrawingTools, ConnectorsGlueToTheNearestSiteOrStayFree)
{
    auto connectorOf = [](CPSlideObject* o) {
        IConnector* c = nullptr;
        if (o && o->Drawing())
            o->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&c));
        return c;
    };
    // Over a shape the cursor shows the sites; over empty space the cross.
    m_tool.ChooseShapeTool(CPTool::kKindStraightConnector, 1);
    EXPECT_EQ(m_tool.OnSetCursor(150, 100, WM_MOUSEMOVE), int(CPTool::kCursorConnect));
    EXPECT_EQ(m_tool.OnSetCursor(600, 450, WM_MOUSEMOVE), int(CPTool::kCursorCross));
    // From the first box's right edge to the second box's left edge.
    Drag(198, 150, 303, 150);
    CPSlideObject* glued = Made();
    ASSERT_TRUE(glued);
    IConnector* c = connectorOf(glued);
    ASSERT_TRUE(c);
    for (LONG end : {0, 1}) {
        IDrawing* shape = nullptr;
        EXPECT_EQ(c->GetConnectionShape(end, &shape), S_OK) << end;
        ASSERT_TRUE(shape) << end;
        EXPECT_EQ(shape, m_objects[size_t(end)]->Drawing()) << end;
        shape->Release();
    }
    c->Release();
    LONG_PTR arrow = 0;
    IAttributeSet* attributes = glued->GetAttributeSet();
    ASSERT_TRUE(attributes);
    attributes->GetAttribute1(465, &arrow);
    EXPECT_EQ(arrow, 1);
    attributes->Release();

    // On empty space both ends stay free where they were dropped.
    m_tool.ChooseShapeTool(CPTool::kKindStraightConnector, 0);
    Drag(500, 400, 600, 450);
    c = connectorOf(Made());
    ASSERT_TRUE(c);
    ULONG status = 1;
    c->GetConnectionStatus(1, &status);
    EXPECT_EQ(status, 0u);
    _tagPoint_i end{};
    c->GetPoint(1, &end);
    EXPECT_FLOAT_EQ(end.x, 600);
    EXPECT_FLOAT_EQ(end.y, 450);
    c->Release();
    EXPECT_EQ(m_slide->ObjectCount(), m_count + 2);
}
