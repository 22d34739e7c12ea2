#include "apps/qvshow/ui/Tool.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

constexpr unsigned kAdd = 0xF0000001, kReplace = 0xF0000004, kRemove = 0xF0000008, kNone = 0xF0000000;
constexpr UINT kEditFirst = 57632, kEditLast = 57644;

bool Extends(UINT flags) { return (flags & (MK_SHIFT | MK_CONTROL)) != 0; }

// Without a current slide every state hands over to the no-slide state.
bool NeedsSlide(CPTool& tool)
{
    if (tool.GetCurrentSlide())
        return false;
    tool.SetState(&CPTool::NoSlideState());
    return true;
}

class ToolInitial final : public CPToolState {
    CPToolState& Next(CPTool& tool)
    {
        tool.SetState(tool.GetCurrentSlide() ? &CPTool::SelectState() : &CPTool::NoSlideState());
        return *tool.State();
    }

public:
    int OnLButtonDown(CPTool& t, UINT f, float x, float y) override { return Next(t).OnLButtonDown(t, f, x, y); }
    int OnLButtonUp(CPTool& t, UINT f, float x, float y) override { return Next(t).OnLButtonUp(t, f, x, y); }
    int OnLButtonDblClk(CPTool& t, UINT f, float x, float y) override { return Next(t).OnLButtonDblClk(t, f, x, y); }
    int OnRButtonDown(CPTool& t, UINT f, float x, float y) override { return Next(t).OnRButtonDown(t, f, x, y); }
    int OnRButtonUp(CPTool& t, UINT f, float x, float y) override { return Next(t).OnRButtonUp(t, f, x, y); }
    int OnRButtonDblClk(CPTool& t, UINT f, float x, float y) override { return Next(t).OnRButtonDblClk(t, f, x, y); }
    int OnMouseMove(CPTool& t, UINT f, float x, float y) override { return Next(t).OnMouseMove(t, f, x, y); }
    int OnKeyDown(CPTool& t, UINT k, UINT r, UINT f) override { return Next(t).OnKeyDown(t, k, r, f); }
    int OnKeyUp(CPTool& t, UINT k, UINT r, UINT f) override { return Next(t).OnKeyUp(t, k, r, f); }
};

// A click into an empty presentation adds its first slide.
class ToolNoSlide final : public CPToolState {
    int Add(CPTool& tool)
    {
        CPDoc* doc = tool.GetDocument();
        if (doc && doc->NewSlideCommand())
            tool.SetState(&CPTool::SelectState());
        return 0;
    }

public:
    int OnLButtonUp(CPTool& t, UINT, float, float) override { return Add(t); }
    int OnRButtonUp(CPTool& t, UINT, float, float) override { return Add(t); }
};

class ToolSelect final : public CPToolState {
public:
    int OnLButtonDown(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragRight || NeedsSlide(tool))
            return 0;
        Press(tool, flags, x, y);
        tool.CaptureMouse();
        tool.SetDragMode(CPTool::kDragLeft);
        return 0;
    }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        if (m_pending && Extends(flags))
            if (CPSlide* slide = tool.GetCurrentSlide()) {
                ULONG hit = 0;
                if (CPSlideObject* object = slide->HitTestDetail(CPPointF{x, y}, &hit))
                    tool.GetSelection()->SelectObject(object, kRemove);
            }
        m_pending = false;
        if (tool.DragMode() == CPTool::kDragLeft) {
            tool.SetDragMode(CPTool::kDragNone);
            tool.ReleaseMouse();
        }
        return 0;
    }
    int OnRButtonDown(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragLeft || NeedsSlide(tool))
            return 0;
        Press(tool, flags, x, y);
        tool.CaptureMouse();
        tool.SetDragMode(CPTool::kDragRight);
        return 0;
    }
    int OnRButtonUp(CPTool& tool, UINT, float, float) override
    {
        if (tool.DragMode() == CPTool::kDragRight) {
            tool.SetDragMode(CPTool::kDragNone);
            tool.ReleaseMouse();
        }
        return -1;
    }
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragNone)
            return 0;
        CPSelection* selection = tool.GetSelection();
        // A drag from an object moves the selection; from empty space it draws a rubber band.
        tool.SetState(selection && selection->GetObjectCount() > 0 ? &CPTool::TransformState() : &CPTool::RectSelectState());
        return tool.State()->OnMouseMove(tool, flags, x, y);
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override
    {
        if (tool.Left().state & 1 || tool.Right().state & 1)
            return -1;
        if (key == VK_ESCAPE && tool.GetSelection()) {
            tool.GetSelection()->DeselectObjects(kNone);
            return -1;
        }
        return 0;
    }

private:
    // A press picks the object under it; an already selected object stays as it is (so that a
    // drag moves the whole selection), empty space deselects everything.
    void Press(CPTool& tool, UINT flags, float x, float y)
    {
        CPSelection* selection = tool.GetSelection();
        ULONG hit = 0;
        CPSlideObject* object = tool.GetCurrentSlide()->HitTestDetail(CPPointF{x, y}, &hit);
        if (!object) {
            m_pending = false;
            selection->DeselectObjects(kNone);
            return;
        }
        m_pending = selection->IsObjectIdSelected(object->GetId());
        if (!m_pending)
            selection->SelectObject(object, Extends(flags) ? kAdd : kReplace);
    }

    bool m_pending = false;
};

class ToolRectSelect final : public CPToolState {
public:
    void Release() override { m_drawn = false; }
    int OnMouseMove(CPTool& tool, UINT, float x, float y) override
    {
        Erase(tool);
        m_corner = CPPointF{x, y};
        m_rect = DeviceRect(tool, Press(tool), m_corner);
        Draw(tool);
        return 0;
    }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        return tool.DragMode() == CPTool::kDragLeft ? Finish(tool, flags, CPPointF{x, y}) : -1;
    }
    int OnRButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        return tool.DragMode() == CPTool::kDragRight ? Finish(tool, flags, CPPointF{x, y}) : -1;
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override
    {
        if (key == VK_RETURN || key == VK_SPACE)
            return Finish(tool, tool.Left().down.flags, m_corner);
        if (key == VK_ESCAPE) {
            Erase(tool);
            End(tool);
            return 0;
        }
        return -1;
    }

private:
    static CPPointF Press(CPTool& tool)
    {
        const CPTool::Event& e = tool.DragMode() == CPTool::kDragRight ? tool.Right().down : tool.Left().down;
        return CPPointF{e.x, e.y};
    }
    static RECT DeviceRect(CPTool& tool, CPPointF a, CPPointF b)
    {
        const POINT p = tool.Host()->SlideToDevice(a.x, a.y), q = tool.Host()->SlideToDevice(b.x, b.y);
        return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    void Draw(CPTool& tool)
    {
        HWND h = tool.Host()->ToolWindow();
        if (!h)
            return;
        HDC dc = ::GetDC(h);
        DrawFocusRect(dc, &m_rect);
        ::ReleaseDC(h, dc);
        m_drawn = true;
    }
    // Drawing the focus rectangle again removes it.
    void Erase(CPTool& tool)
    {
        if (m_drawn)
            Draw(tool);
        m_drawn = false;
    }
    int Finish(CPTool& tool, UINT flags, CPPointF end)
    {
        Erase(tool);
        const CPPointF start = Press(tool);
        const CPRectF box{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                          std::max(start.y, end.y)};
        if (CPSlide* slide = tool.GetCurrentSlide()) {
            bool first = !Extends(flags);
            for (CPSlideObject* object : slide->ObjectsInRect(box)) {
                tool.GetSelection()->SelectObject(object, first ? kReplace : kAdd);
                first = false;
            }
        }
        End(tool);
        return 0;
    }
    static void End(CPTool& tool)
    {
        tool.SetDragMode(CPTool::kDragNone);
        tool.ReleaseMouse();
        tool.SetState(&CPTool::SelectState());
    }

    CPPointF m_corner{};
    RECT m_rect{};
    bool m_drawn = false;
};

// Moves the selection by the drag when the button is released; Escape leaves it where it was.
class ToolTransform final : public CPToolState {
public:
    int OnMouseMove(CPTool& tool, UINT, float, float) override
    {
        tool.InvalidateView();
        return 0;
    }
    int OnLButtonUp(CPTool& tool, UINT, float x, float y) override
    {
        if (tool.DragMode() != CPTool::kDragLeft)
            return -1;
        Finish(tool, tool.Left().down, x, y, CPTool::kHintMoved);
        return 0;
    }
    int OnRButtonUp(CPTool& tool, UINT, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragRight)
            Finish(tool, tool.Right().down, x, y, CPTool::kHintRightMoved);
        return -1;
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override
    {
        if (key != VK_ESCAPE || tool.DragMode() != CPTool::kDragLeft)
            return 0;
        tool.InvalidateView();
        if (CPDoc* doc = tool.GetDocument())
            doc->Notify(CPTool::kHintMoved, 0);
        End(tool);
        return 0;
    }
    int OnLButtonDown(CPTool& tool, UINT, float, float) override
    {
        if (tool.DragMode() != CPTool::kDragRight)
            Stop(tool);
        return 0;
    }
    int OnRButtonDown(CPTool& tool, UINT, float, float) override
    {
        if (tool.DragMode() != CPTool::kDragLeft)
            Stop(tool);
        return 0;
    }

private:
    static void Finish(CPTool& tool, const CPTool::Event& down, float x, float y, UINT hint)
    {
        tool.InvalidateView();
        if (CPSelection* selection = tool.GetSelection())
            selection->DragObjects(x - down.x, y - down.y);
        if (CPDoc* doc = tool.GetDocument())
            doc->Notify(hint, 0);
        End(tool);
    }
    static void Stop(CPTool& tool)
    {
        tool.InvalidateView();
        End(tool);
    }
    static void End(CPTool& tool)
    {
        tool.SetDragMode(CPTool::kDragNone);
        tool.ReleaseMouse();
        tool.SetState(&CPTool::SelectState());
    }
};

} // namespace

CPToolState::~CPToolState() = default;

CPToolState& CPTool::InitialState()
{
    static ToolInitial s;
    return s;
}
CPToolState& CPTool::NoSlideState()
{
    static ToolNoSlide s;
    return s;
}
CPToolState& CPTool::SelectState()
{
    static ToolSelect s;
    return s;
}
CPToolState& CPTool::RectSelectState()
{
    static ToolRectSelect s;
    return s;
}
CPToolState& CPTool::TransformState()
{
    static ToolTransform s;
    return s;
}

CPTool::CPTool() : m_state(&InitialState()) {}

CPTool::~CPTool()
{
    m_state->Release();
    ReleaseMouse();
}

bool CPTool::SetView(IPToolHost* host)
{
    if (!host)
        return false;
    m_host = host;
    return true;
}

void CPTool::SetState(CPToolState* state)
{
    m_state->Release();
    m_state = state ? state : &SelectState();
}

CPDoc* CPTool::GetDocument() const { return m_host ? m_host->ToolDocument() : nullptr; }

CPSelection* CPTool::GetSelection() const
{
    CPDoc* doc = GetDocument();
    return doc ? doc->GetSelection() : nullptr;
}

CPSlide* CPTool::GetCurrentSlide() const
{
    CPSelection* selection = GetSelection();
    return selection ? selection->GetCurrentSlide() : nullptr;
}

void CPTool::CaptureMouse()
{
    if (m_captured || !m_host || !m_host->ToolWindow())
        return;
    m_captured = true;
    ::SetCapture(m_host->ToolWindow());
}

void CPTool::ReleaseMouse()
{
    if (!m_captured)
        return;
    m_captured = false;
    ::ReleaseCapture();
}

void CPTool::InvalidateView()
{
    if (m_host)
        m_host->InvalidateTool();
}

int CPTool::OnLButtonDown(UINT flags, float x, float y)
{
    m_left.state |= 1;
    m_left.down = Event{flags, x, y};
    return m_state->OnLButtonDown(*this, flags, x, y);
}

int CPTool::OnLButtonUp(UINT flags, float x, float y)
{
    m_left.state &= ~1u;
    m_left.up = Event{flags, x, y};
    return m_state->OnLButtonUp(*this, flags, x, y);
}

int CPTool::OnLButtonDblClk(UINT flags, float x, float y)
{
    m_left.state |= 4;
    m_left.dblclk = Event{flags, x, y};
    return m_state->OnLButtonDblClk(*this, flags, x, y);
}

int CPTool::OnRButtonDown(UINT flags, float x, float y)
{
    m_right.state |= 1;
    m_right.down = Event{flags, x, y};
    return m_state->OnRButtonDown(*this, flags, x, y);
}

int CPTool::OnRButtonUp(UINT flags, float x, float y)
{
    m_right.state &= ~1u;
    m_right.up = Event{flags, x, y};
    return m_state->OnRButtonUp(*this, flags, x, y);
}

int CPTool::OnRButtonDblClk(UINT flags, float x, float y)
{
    m_right.state |= 4;
    m_right.dblclk = Event{flags, x, y};
    return m_state->OnRButtonDblClk(*this, flags, x, y);
}

int CPTool::OnMouseMove(UINT flags, float x, float y)
{
    m_moveState |= 1;
    m_move = Event{flags, x, y};
    return m_state->OnMouseMove(*this, flags, x, y);
}

int CPTool::OnKeyDown(UINT key, UINT repeat, UINT flags) { return m_state->OnKeyDown(*this, key, repeat, flags); }
int CPTool::OnKeyUp(UINT key, UINT repeat, UINT flags) { return m_state->OnKeyUp(*this, key, repeat, flags); }
int CPTool::OnChar(UINT ch, UINT repeat, UINT flags) { return m_state->OnChar(*this, ch, repeat, flags); }

BOOL CPTool::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO*)
{
    if (m_dragMode != kDragNone && nID >= kEditFirst && nID <= kEditLast) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    if (nCode == 0 && !pExtra && nID != kCancelCommand)
        SetState(&SelectState());
    return FALSE;
}
