// The drawing tools: shapes and text boxes dragged out as a box, straight lines with or without
// arrowheads, polylines by clicks and freehand lines. Each is a first stage that waits for the
// press and a second that follows the drag or further clicks. The object is made off the slide
// and only added, as one undo step, when it is finished; Escape or any command drops it.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/PresentationUtils.h"
#include "apps/qvshow/ui/Tool.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kReplaceNotify = 0xF0000004;
constexpr LONG kAttrStartArrow = 464, kAttrEndArrow = 465;

const CPTool::Event& Press(CPTool& tool)
{
    return tool.DragMode() == CPTool::kDragRight ? tool.Right().down : tool.Left().down;
}

void SetArrowheads(CPSlideObject* object, int subtype)
{
    IAttributeSet* attributes = object ? object->GetAttributeSet() : nullptr;
    if (!attributes)
        return;
    if (subtype == CPTool::kLineArrows)
        attributes->SetAttribute(kAttrStartArrow, 1);
    if (subtype == CPTool::kLineArrow || subtype == CPTool::kLineArrows)
        attributes->SetAttribute(kAttrEndArrow, 1);
    attributes->Release();
}

// The first stage of every tool: the press begins, a release without a second stage ends.
class CreateStage1 : public CPToolState {
public:
    virtual int BeginCreate(CPTool&, UINT, float, float) { return 0; }
    // Non-zero when the machine went on to a second stage.
    virtual int EndCreate(CPTool&, UINT, float, float) { return 0; }
    virtual int CancelCreate(CPTool&) { return 0; }

    bool IsCreating() const override { return true; }
    int OnLButtonDown(CPTool& tool, UINT flags, float x, float y) override { return Begin(tool, CPTool::kDragLeft, flags, x, y); }
    int OnRButtonDown(CPTool& tool, UINT flags, float x, float y) override { return Begin(tool, CPTool::kDragRight, flags, x, y); }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        const int r = EndCreate(tool, flags, x, y);
        if (tool.DragMode() == CPTool::kDragLeft)
            tool.SetDragMode(CPTool::kDragNone);
        if (r == 0) {
            tool.ReleaseMouse();
            tool.SetState(&CPTool::SelectState());
        }
        return 0;
    }
    int OnRButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        EndCreate(tool, flags, x, y);
        if (tool.DragMode() == CPTool::kDragRight)
            tool.SetDragMode(CPTool::kDragNone);
        tool.ReleaseMouse();
        tool.SetState(&CPTool::SelectState());
        return tool.State()->OnRButtonUp(tool, flags, x, y);
    }
    int OnLButtonDblClk(CPTool& tool, UINT flags, float x, float y) override
    {
        EndCreate(tool, flags, x, y);
        tool.SetState(&CPTool::SelectState());
        return tool.State()->OnLButtonDblClk(tool, flags, x, y);
    }
    // Escape leaves the tool chosen.
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override { return key == VK_ESCAPE ? CancelCreate(tool) : 0; }

private:
    int Begin(CPTool& tool, int mode, UINT flags, float x, float y)
    {
        tool.SetDragMode(mode);
        if (!tool.GetCurrentSlide()) {
            tool.SetState(&CPTool::NoSlideState());
            return 0;
        }
        tool.CaptureMouse();
        return BeginCreate(tool, flags, x, y);
    }
};

// The second stage: presses and releases are steps, a double-click finishes, Escape drops the
// object.
class CreateStage2 : public CPToolState {
public:
    virtual int BeginStep(CPTool&, UINT, float, float) { return 0; }
    // Non-zero keeps the stage for further clicks.
    virtual int EndStep(CPTool&, UINT, float, float) { return 0; }
    virtual int Finish(CPTool&, UINT, float, float) { return 0; }
    virtual int Cancel(CPTool& tool)
    {
        tool.DropNewObject();
        tool.SetState(&CPTool::SelectState());
        if (CPDoc* doc = tool.GetDocument())
            doc->Notify(CPTool::kHintMoved, 0);
        return 0;
    }

    bool IsCreating() const override { return true; }
    int OnLButtonDown(CPTool& tool, UINT flags, float x, float y) override { return BeginStep(tool, flags, x, y); }
    int OnRButtonDown(CPTool& tool, UINT flags, float x, float y) override { return BeginStep(tool, flags, x, y); }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragLeft)
            if (const int r = EndStep(tool, flags, x, y))
                return r;
        tool.ReleaseMouse();
        return 0;
    }
    int OnRButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragRight)
            EndStep(tool, flags, x, y);
        tool.ReleaseMouse();
        return 0;
    }
    int OnLButtonDblClk(CPTool& tool, UINT flags, float x, float y) override
    {
        const int r = Finish(tool, flags, x, y);
        if (r == 0)
            tool.ReleaseMouse();
        return r;
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override { return key == VK_ESCAPE ? Cancel(tool) : 0; }
};

// ---- shapes and text boxes ----

class NormalShape2 final : public CreateStage2 {
public:
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        CPSlideObject* object = tool.NewObject();
        if (!object)
            return 0;
        const CPPointF p = tool.Snap(x, y);
        const CPTool::Event& press = Press(tool);
        const CPPointF s = tool.Snap(press.x, press.y);
        const bool centred = flags & MK_CONTROL;
        // Ctrl grows about the press point, Shift keeps a square of the larger side.
        const CPPointF first = centred ? CPPointF{s.x - (p.x - s.x), s.y - (p.y - s.y)} : s;
        CPPointF second = p;
        if (flags & MK_SHIFT) {
            const float dx = p.x - first.x, dy = p.y - first.y;
            auto sign = [](float v) { return v > 0 ? 1.0f : -1.0f; };
            if (std::fabs(dx) <= std::fabs(dy))
                second = CPPointF{first.x + std::fabs(dy) * sign(dx), p.y};
            else
                second = CPPointF{p.x, first.y + std::fabs(dx) * sign(dy)};
        }
        RectF box{std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                  std::max(first.y, second.y)};
        if (centred) {
            const float w = box.right - box.left, h = box.bottom - box.top;
            box = RectF{s.x - w / 2, s.y - h / 2, s.x + w / 2, s.y + h / 2};
        }
        object->SetBox(box);
        tool.InvalidateView();
        return 0;
    }
    int BeginStep(CPTool& tool, UINT, float, float) override
    {
        tool.SetDragMode(CPTool::kDragLeft);
        return 0;
    }
    int EndStep(CPTool& tool, UINT flags, float x, float y) override
    {
        // The box ends where the button is released, whatever moves the display reported.
        OnMouseMove(tool, flags, x, y);
        tool.InvalidateView();
        tool.FinishCreate();
        tool.SetDragMode(CPTool::kDragNone);
        tool.SetState(&CPTool::SelectState());
        return 0;
    }
    int OnSetCursor(CPTool&, float, float, UINT) override { return CPTool::kCursorCross; }
    // The shape in its real geometry while it is dragged.
    void Draw(CPTool& tool, IGraphics* graphics, HDC) override
    {
        CPSlideObject* object = tool.NewObject();
        if (graphics && object && object->Drawing())
            object->Drawing()->ToolDraw(graphics);
    }
};

class NormalShape1 final : public CreateStage1 {
public:
    int BeginCreate(CPTool& tool, UINT, float x, float y) override
    {
        if (tool.CreateNewObject()) {
            tool.SetState(&CPTool::SelectState());
            return 0;
        }
        const CPPointF p = tool.Snap(x, y);
        tool.NewObject()->SetBox(RectF{p.x, p.y, p.x, p.y});
        return 0;
    }
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        CPSlideObject* object = tool.NewObject();
        RectF box{};
        if (tool.DragMode() == CPTool::kDragNone || !object || !object->GetBoundingRect(box))
            return 0;
        if (std::fabs(x - box.left) >= 1 && std::fabs(y - box.top) >= 1) {
            object->SetBox(box);
            tool.SetState(&CPTool::NormalShapeState2());
            // The move that left the first stage already sizes the box.
            return tool.State()->OnMouseMove(tool, flags, x, y);
        }
        return 0;
    }
    // A click without a drag makes a 50 x 50 point object at the press point.
    int EndCreate(CPTool& tool, UINT, float, float) override
    {
        CPSlideObject* object = tool.NewObject();
        RectF box{};
        if (object && object->GetBoundingRect(box)) {
            object->SetBox(RectF{box.left, box.top, box.left + 50, box.top + 50});
            tool.FinishCreate();
        }
        tool.SetDragMode(CPTool::kDragNone);
        return 0;
    }
    int OnSetCursor(CPTool&, float, float, UINT) override { return CPTool::kCursorCross; }
};

// ---- lines, polylines and freehand lines ----

// Each use has its own points; the rubber band is drawn straight onto the window, where drawing
// a segment twice removes it.
class LineState2 final : public CreateStage2 {
public:
    explicit LineState2(CPTool& tool) : m_subtype(tool.CreationSubtype())
    {
        const CPTool::Event& press = tool.Left().down;
        const CPPointF p = tool.Snap(press.x, press.y);
        m_points.push_back(p);
        m_start = m_fixed = m_end = Device(tool, p);
    }
    void Release() override { delete this; }
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        const CPPointF p = tool.Snap(x, y);
        const POINT d = Device(tool, p);
        if (flags & MK_LBUTTON) {
            if (m_subtype == CPTool::kLinePolyline || m_subtype == CPTool::kLineFreehand) {
                m_points.push_back(p);
                Segment(tool, m_end, d);
                m_end = d;
            } else if (m_subtype <= CPTool::kLineArrows) {
                Segment(tool, m_start, m_end);
                Segment(tool, m_start, d);
                m_end = d;
            }
        } else if (m_subtype == CPTool::kLinePolyline && m_points.size() > 1) {
            Segment(tool, m_fixed, m_end);
            Segment(tool, m_fixed, d);
            m_end = d;
        }
        return 0;
    }
    int BeginStep(CPTool& tool, UINT, float, float) override
    {
        tool.SetDragMode(CPTool::kDragLeft);
        return 0;
    }
    int EndStep(CPTool& tool, UINT, float x, float y) override
    {
        tool.SetDragMode(CPTool::kDragNone);
        const CPPointF p = tool.Snap(x, y);
        switch (m_subtype) {
        case CPTool::kLineFreehand:
            Append(p);
            return Build(tool);
        case CPTool::kLinePlain:
        case CPTool::kLineArrow:
        case CPTool::kLineArrows:
            Append(p);
            return Build(tool);
        case CPTool::kLinePolyline:
            Append(p);
            m_fixed = m_end = Device(tool, p);
            return 1;
        default:
            return -1;
        }
    }
    int Finish(CPTool& tool, UINT, float x, float y) override
    {
        if (m_points.empty()) {
            tool.SetState(&CPTool::SelectState());
            return 0;
        }
        Append(tool.Snap(x, y));
        return Build(tool);
    }
    int OnSetCursor(CPTool&, float, float, UINT) override { return CPTool::kCursorPencil; }

private:
    static POINT Device(CPTool& tool, CPPointF p)
    {
        return tool.Host() ? tool.Host()->SlideToDevice(p.x, p.y) : POINT{LONG(p.x), LONG(p.y)};
    }
    static void Segment(CPTool& tool, POINT a, POINT b)
    {
        HWND window = tool.Host() ? tool.Host()->ToolWindow() : nullptr;
        if (!window)
            return;
        HDC dc = ::GetDC(window);
        const int oldRop = SetROP2(dc, R2_NOTXORPEN);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        SelectObject(dc, oldPen);
        SetROP2(dc, oldRop);
        ::ReleaseDC(window, dc);
    }
    // A release on the last point (the double-click's own) adds nothing.
    void Append(CPPointF p)
    {
        if (m_points.empty() || m_points.back().x != p.x || m_points.back().y != p.y)
            m_points.push_back(p);
    }
    // Two points make a straight line, more a polyline; fewer nothing. The state is left for
    // the select state in every case (this object is deleted then: nothing runs after it).
    int Build(CPTool& tool)
    {
        CPSlide* slide = tool.GetCurrentSlide();
        CPSlideObject* object = nullptr;
        if (slide && slide->Factory() && m_points.size() == 2) {
            object = slide->Factory()->CreateSlideObject(slide, CPTool::kKindLine, 0, -1);
            if (object && object->Drawing()) {
                // The drawing keeps the line's direction in its box's corners.
                _tagAARect_i box{m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y};
                object->Drawing()->SetBox(&box);
                SetArrowheads(object, m_subtype);
            }
        } else if (slide && slide->Factory() && m_points.size() > 2) {
            object = slide->Factory()->CreateSlideObject(slide, CPTool::kKindLine, 1, -1);
            ICurve* curve = nullptr;
            if (object && object->Drawing() &&
                SUCCEEDED(object->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve))) &&
                curve) {
                ISubpath* path = nullptr;
                if (SUCCEEDED(curve->CreateSubpath(m_points[0].x, m_points[0].y, &path)) && path) {
                    for (size_t i = 1; i < m_points.size(); ++i) {
                        _tagPoint_i pt{m_points[i].x, m_points[i].y};
                        path->AppendLineSegment2(&pt, 1);
                    }
                    path->Release();
                }
                curve->Release();
                SetArrowheads(object, m_subtype);
            }
        }
        tool.SetNewObject(object);
        if (object)
            object->ExternalRelease(); // the tool holds its own
        tool.InvalidateView();
        tool.FinishCreate();
        tool.SetState(&CPTool::SelectState());
        return 0;
    }

    int m_subtype;
    std::vector<CPPointF> m_points;
    POINT m_start{}, m_fixed{}, m_end{};
};

class LineState1 final : public CreateStage1 {
public:
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragNone)
            return 0;
        tool.SetState(new LineState2(tool));
        return tool.State()->OnMouseMove(tool, flags, x, y);
    }
    // A click without a drag: the line goes on to the next click.
    int EndCreate(CPTool& tool, UINT, float, float) override
    {
        tool.SetDragMode(CPTool::kDragNone);
        if (Drawn(tool)) {
            tool.SetState(new LineState2(tool));
            return 1;
        }
        tool.SetState(&CPTool::SelectState());
        return 0;
    }
    int OnSetCursor(CPTool& tool, float, float, UINT) override
    {
        return Drawn(tool) ? CPTool::kCursorPencil : CPTool::kCursorCross;
    }

private:
    static bool Drawn(CPTool& tool) { return (tool.CreationKind() & ~0x1020) > 2; }
};

// ---- Bezier curves ----

// Feedback drawn straight onto the window, each figure drawn again to remove it: the curve in
// a solid black pen, the handle lines dotted, the handle ends as small blue circles.
class CurveFeedback {
public:
    // A curve (four points), or a handle line from a to b with its end circled.
    struct Figure {
        bool curve = false;
        POINT p[4]{};
    };
    void Show(CPTool& tool, const std::vector<Figure>& figures)
    {
        Erase(tool);
        m_shown = figures;
        Paint(tool, m_shown);
    }
    void Erase(CPTool& tool)
    {
        Paint(tool, m_shown);
        m_shown.clear();
    }
    // Forgets what is on screen (the view repaints).
    void Forget() { m_shown.clear(); }

private:
    static void Paint(CPTool& tool, const std::vector<Figure>& figures)
    {
        HWND window = tool.Host() ? tool.Host()->ToolWindow() : nullptr;
        if (!window || figures.empty())
            return;
        HDC dc = ::GetDC(window);
        const int oldRop = SetROP2(dc, R2_NOTXORPEN);
        HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        for (const Figure& f : figures) {
            if (f.curve) {
                SelectObject(dc, GetStockObject(BLACK_PEN));
                MoveToEx(dc, f.p[0].x, f.p[0].y, nullptr);
                PolyBezierTo(dc, f.p + 1, 3);
            } else {
                SelectObject(dc, dotted);
                MoveToEx(dc, f.p[0].x, f.p[0].y, nullptr);
                LineTo(dc, f.p[1].x, f.p[1].y);
                SelectObject(dc, blue);
                Ellipse(dc, f.p[1].x - 3, f.p[1].y - 3, f.p[1].x + 3, f.p[1].y + 3);
            }
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(blue);
        DeleteObject(dotted);
        SetROP2(dc, oldRop);
        ::ReleaseDC(window, dc);
    }
    std::vector<Figure> m_shown;
};

// Phase 2 drags out the first handle from the start; in phase 4 each press sets the next
// anchor and its drag the control points about it, mirrored so that segments join smoothly.
class CurveState2 final : public CreateStage2 {
public:
    explicit CurveState2(CPTool& tool)
    {
        const CPTool::Event& press = tool.Left().down;
        const CPPointF p = tool.Snap(press.x, press.y);
        m_points.push_back(p);
        m_previous = m_anchor = m_next = m_second = p;
    }
    void Release() override { delete this; }
    // A click without a drag: the first handle is where the press was.
    void FirstHandleAt(CPTool& tool, CPPointF p)
    {
        m_feedback.Erase(tool);
        m_anchor = m_second = m_next = p;
        m_phase = 4;
    }
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        const CPPointF p = tool.Snap(x, y);
        const bool down = flags & MK_LBUTTON;
        if (m_phase == 2 && down) {
            m_feedback.Show(tool, {Handle(tool, m_points.front(), p)});
        } else if (m_phase == 4 && !down) {
            m_feedback.Show(tool, {Curve(tool, m_previous, m_next, p, p)});
        } else if (m_phase == 4) {
            m_second = p;
            const CPPointF mirror{2 * m_anchor.x - p.x, 2 * m_anchor.y - p.y};
            m_feedback.Show(tool, {Curve(tool, m_previous, m_next, p, m_anchor), Handle(tool, p, mirror)});
        }
        return 0;
    }
    int BeginStep(CPTool& tool, UINT, float x, float y) override
    {
        tool.SetDragMode(CPTool::kDragLeft);
        if (m_phase == 4)
            m_anchor = m_second = tool.Snap(x, y);
        return 0;
    }
    int EndStep(CPTool& tool, UINT, float x, float y) override
    {
        tool.SetDragMode(CPTool::kDragNone);
        const CPPointF p = tool.Snap(x, y);
        if (m_phase == 2) {
            FirstHandleAt(tool, p);
            return 1;
        }
        m_feedback.Erase(tool);
        m_second = p;
        m_points.push_back(m_next);
        m_points.push_back(m_second);
        m_points.push_back(m_anchor);
        m_previous = m_anchor;
        m_next = CPPointF{2 * m_anchor.x - m_second.x, 2 * m_anchor.y - m_second.y};
        return 1;
    }
    int Finish(CPTool& tool, UINT, float, float) override
    {
        m_feedback.Erase(tool);
        if (m_points.size() < 4) {
            tool.SetState(&CPTool::SelectState());
            return 0;
        }
        CPSlide* slide = tool.GetCurrentSlide();
        CPSlideObject* object = slide && slide->Factory() ? slide->Factory()->CreateSlideObject(slide, CPTool::kKindLine, 1, -1) : nullptr;
        ICurve* curve = nullptr;
        if (!object || !object->Drawing() ||
            FAILED(object->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve))) || !curve) {
            if (object)
                object->ExternalRelease();
            tool.SetState(&CPTool::SelectState());
            return -1;
        }
        ISubpath* path = nullptr;
        if (SUCCEEDED(curve->CreateSubpath(m_points[0].x, m_points[0].y, &path)) && path) {
            for (size_t i = 1; i + 2 < m_points.size(); i += 3)
                path->AppendBezierSegment4(m_points[i + 2].x, m_points[i + 2].y, m_points[i].x, m_points[i].y,
                                           m_points[i + 1].x, m_points[i + 1].y, 1);
            path->Release();
        }
        curve->Release();
        tool.SetNewObject(object);
        object->ExternalRelease();
        tool.InvalidateView();
        tool.FinishCreate();
        tool.SetState(&CPTool::SelectState());
        return 0;
    }
    int Cancel(CPTool& tool) override
    {
        m_feedback.Erase(tool);
        return CreateStage2::Cancel(tool);
    }
    int OnSetCursor(CPTool&, float, float, UINT) override { return CPTool::kCursorCross; }

private:
    static POINT Device(CPTool& tool, CPPointF p)
    {
        return tool.Host() ? tool.Host()->SlideToDevice(p.x, p.y) : POINT{LONG(p.x), LONG(p.y)};
    }
    static CurveFeedback::Figure Curve(CPTool& tool, CPPointF a, CPPointF b, CPPointF c, CPPointF d)
    {
        return CurveFeedback::Figure{true, {Device(tool, a), Device(tool, b), Device(tool, c), Device(tool, d)}};
    }
    static CurveFeedback::Figure Handle(CPTool& tool, CPPointF from, CPPointF to)
    {
        return CurveFeedback::Figure{false, {Device(tool, from), Device(tool, to), {}, {}}};
    }

    // The start, then each segment's first control, second control and end.
    std::vector<CPPointF> m_points;
    CPPointF m_previous{}, m_anchor{}, m_next{}, m_second{};
    int m_phase = 2;
    CurveFeedback m_feedback;
};

class CurveState1 final : public CreateStage1 {
public:
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragNone)
            return 0;
        tool.SetState(new CurveState2(tool));
        return tool.State()->OnMouseMove(tool, flags, x, y);
    }
    int EndCreate(CPTool& tool, UINT, float x, float y) override
    {
        tool.SetDragMode(CPTool::kDragNone);
        auto* next = new CurveState2(tool);
        next->FirstHandleAt(tool, tool.Snap(x, y));
        tool.SetState(next);
        return 1;
    }
    int OnSetCursor(CPTool&, float, float, UINT) override { return CPTool::kCursorCross; }
};

// ---- connectors ----

// Attaches a connector's end to the site nearest to the point of what lies under it, or
// leaves the end free there.
void PlaceConnectorEnd(CPTool& tool, CPSlideObject* object, LONG end, CPPointF p)
{
    IConnector* connector = nullptr;
    IConnectionAdvise* advise = nullptr;
    IDrawing* drawing = object ? object->Drawing() : nullptr;
    if (!drawing || FAILED(drawing->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&connector))) ||
        !connector)
        return;
    drawing->QueryInterface(qvcom::uuid_of<IConnectionAdvise>(), reinterpret_cast<void**>(&advise));
    bool attached = false;
    if (IConnectionSites* sites = tool.FindConnectionTarget(p.x, p.y)) {
        LONG count = 0, best = -1;
        sites->Count(&count);
        // The sites that answer their point, by site number.
        std::vector<CPPointF> points;
        std::vector<LONG> numbers;
        for (LONG i = 0; i < count; ++i) {
            _tagPoint_i at{};
            if (FAILED(sites->GetSitePoint(i, &at)))
                continue;
            points.push_back(CPPointF{float(at.x), float(at.y)});
            numbers.push_back(i);
        }
        if (const int nearest = qvshow::util::FindNearestPoint(points, p); nearest >= 0)
            best = numbers[size_t(nearest)];
        DWORD cookie = 0;
        if (best >= 0 && advise && SUCCEEDED(sites->Connect(best, advise, &cookie))) {
            connector->Connect(end, best, sites, cookie);
            tool.DrawConnectionSites(sites);
            attached = true;
        }
        sites->Release();
    }
    if (!attached) {
        connector->Disconnect(end);
        _tagPoint_i at{p.x, p.y};
        connector->SetPoint(end, &at);
    }
    if (advise)
        advise->Release();
    connector->Release();
}

int ConnectorCursor(CPTool& tool, float x, float y)
{
    IConnectionSites* sites = tool.FindConnectionTarget(x, y);
    if (!sites)
        return CPTool::kCursorCross;
    sites->Release();
    return CPTool::kCursorConnect;
}

class ConnectorState2 final : public CreateStage2 {
public:
    void Release() override { delete this; }
    int OnMouseMove(CPTool& tool, UINT, float x, float y) override
    {
        PlaceConnectorEnd(tool, tool.NewObject(), 1, tool.Snap(x, y));
        tool.InvalidateView();
        return 0;
    }
    int BeginStep(CPTool& tool, UINT, float, float) override
    {
        tool.SetDragMode(CPTool::kDragLeft);
        return 0;
    }
    int EndStep(CPTool& tool, UINT, float x, float y) override
    {
        PlaceConnectorEnd(tool, tool.NewObject(), 1, tool.Snap(x, y));
        tool.FinishCreate();
        tool.SetDragMode(CPTool::kDragNone);
        tool.SetState(&CPTool::SelectState());
        return 0;
    }
    void Draw(CPTool& tool, IGraphics* graphics, HDC) override
    {
        CPSlideObject* object = tool.NewObject();
        if (graphics && object && object->Drawing())
            object->Drawing()->ToolDraw(graphics);
    }
    int OnSetCursor(CPTool& tool, float x, float y, UINT) override { return ConnectorCursor(tool, x, y); }
};

class ConnectorState1 final : public CreateStage1 {
public:
    int BeginCreate(CPTool& tool, UINT, float x, float y) override
    {
        if (tool.CreateNewObject()) {
            tool.SetState(&CPTool::SelectState());
            return 0;
        }
        const int subtype = tool.CreationSubtype();
        SetArrowheads(tool.NewObject(), subtype == 2 || subtype == 5 || subtype == 8   ? CPTool::kLineArrows
                                        : subtype == 1 || subtype == 4 || subtype == 7 ? CPTool::kLineArrow
                                                                                       : CPTool::kLinePlain);
        const CPPointF p = tool.Snap(x, y);
        PlaceConnectorEnd(tool, tool.NewObject(), 0, p);
        PlaceConnectorEnd(tool, tool.NewObject(), 1, p);
        return 0;
    }
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragNone) {
            // Hover: the sites a press would attach to.
            if (IConnectionSites* sites = tool.FindConnectionTarget(x, y)) {
                tool.DrawConnectionSites(sites);
                sites->Release();
            }
            return 0;
        }
        tool.SetState(new ConnectorState2);
        return tool.State()->OnMouseMove(tool, flags, x, y);
    }
    // Released without a move: the connector ends with a second click.
    int EndCreate(CPTool& tool, UINT, float, float) override
    {
        tool.SetDragMode(CPTool::kDragNone);
        if (!tool.NewObject())
            return 0;
        tool.SetState(new ConnectorState2);
        return 1;
    }
    int OnSetCursor(CPTool& tool, float x, float y, UINT) override { return ConnectorCursor(tool, x, y); }
};

} // namespace

CPToolState& CPTool::NormalShapeState1()
{
    static NormalShape1 s;
    return s;
}
CPToolState& CPTool::NormalShapeState2()
{
    static NormalShape2 s;
    return s;
}
CPToolState& CPTool::LineState1()
{
    static ::LineState1 s;
    return s;
}
CPToolState& CPTool::CurveState1()
{
    static ::CurveState1 s;
    return s;
}
CPToolState& CPTool::ConnectorState1()
{
    static ::ConnectorState1 s;
    return s;
}

IConnectionSites* CPTool::FindConnectionTarget(float x, float y)
{
    CPSlide* slide = GetCurrentSlide();
    if (!slide)
        return nullptr;
    const std::vector<CPSlideObject*> objects = slide->ObjectsInZOrder();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        IDrawing* drawing = (*it)->Drawing();
        _tagPoint_i p{x, y};
        ULONG hit = 0;
        if (!drawing || FAILED(drawing->QueryHitPoint(&p, 5.0f, &hit)) || hit == 0)
            continue;
        IConnectionSites* sites = nullptr;
        LONG count = 0;
        if (SUCCEEDED(drawing->QueryInterface(qvcom::uuid_of<IConnectionSites>(), reinterpret_cast<void**>(&sites))) && sites) {
            if (SUCCEEDED(sites->Count(&count)) && count > 0)
                return sites;
            sites->Release();
        }
    }
    return nullptr;
}

void CPTool::DrawConnectionSites(IConnectionSites* sites)
{
    HWND window = m_host ? m_host->ToolWindow() : nullptr;
    LONG count = 0;
    if (!sites || !window || FAILED(sites->Count(&count)))
        return;
    HDC dc = ::GetDC(window);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    for (LONG i = 0; i < count; ++i) {
        _tagPoint_i at{};
        if (FAILED(sites->GetSitePoint(i, &at)))
            continue;
        const POINT p = m_host->SlideToDevice(at.x, at.y);
        Ellipse(dc, p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(blue);
    ::ReleaseDC(window, dc);
}

void CPTool::SetCreateMode(int kind, CPToolState* state, int subtype)
{
    m_createKind = kind;
    m_createSubtype = subtype;
    m_dragMode = kDragNone;
    SetState(state);
}

void CPTool::ChooseShapeTool(int kind, int subtype)
{
    if (kind == 0)
        SetCreateMode(0, &SelectState(), 0);
    else if (kind == kKindLine && subtype != kLineCurve)
        SetCreateMode(kind, &LineState1(), subtype);
    else if (kind == kKindLine)
        SetCreateMode(kind, &CurveState1(), subtype);
    else if (kind == kKindStraightConnector || kind == kKindBentConnector || kind == kKindCurvedConnector)
        SetCreateMode(kind, &ConnectorState1(), subtype);
    else
        SetCreateMode(kind, &NormalShapeState1(), 0);
}

int CPTool::GetCreatingKind() const { return m_state->IsCreating() ? m_createKind : 0; }

bool CPTool::CreateNewObject()
{
    CPSlide* slide = GetCurrentSlide();
    CPSlideObject* object = slide && slide->Factory() ? slide->Factory()->CreateSlideObject(slide, m_createKind, 0, -1) : nullptr;
    DropNewObject();
    m_created = object; // the factory's reference
    return m_created == nullptr;
}

void CPTool::SetNewObject(CPSlideObject* object)
{
    if (object)
        object->ExternalAddRef();
    DropNewObject();
    m_created = object;
}

void CPTool::DropNewObject()
{
    if (CPSlideObject* object = std::exchange(m_created, nullptr))
        object->ExternalRelease();
}

bool CPTool::FinishCreate()
{
    CPSlide* slide = GetCurrentSlide();
    if (!m_created || !slide) {
        DropNewObject();
        return false;
    }
    if (slide->AddObjectWithUndo(m_created)) {
        if (CPSelection* selection = GetSelection())
            selection->SelectObject(m_created, kReplaceNotify);
        // The new object is activated as the only selection: a text box's activation opens its
        // editor, so what is typed next goes into it; other kinds are only selected.
        if (m_host && m_created->Current() == CPImplKind::Text)
            m_host->ActivateObject(m_created, nullptr, int(kReplaceNotify));
    }
    DropNewObject();
    if (CPDoc* doc = GetDocument())
        doc->Notify(kHintCreated, 0);
    return true;
}

CPPointF CPTool::Snap(float x, float y) const
{
    CPPointF p{x, y};
    if (CPDoc* doc = GetDocument())
        doc->Settings().SnapPoint(p);
    return p;
}
