#include "apps/qvshow/ui/Tool.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

namespace {

CPRectF BoundsOf(CPSlideObject* o)
{
    CPRectF r{};
    o->GetBoundingRect(r);
    return r;
}

// The tool over a slide with two boxes (hit on their outlines: they are not filled for hit
// testing), one slide point a pixel of a test window.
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
