/*
 * Turns mouse, key and cursor events on a slide view into selection changes, moves, resizes and
 * typing, with a state machine whose states are the classes below. CPTool records each button and
 * move event, then passes it to the current state, which acts through the tool and picks its
 * successor with SetState. A press in the select state sets the drag mode and takes the mouse
 * capture; the first move then hands over to the rubber band or to the tracker's transform, and
 * both end back in the select state. The state objects are shared by all tools, so presses, drag
 * mode and trackers are kept in CPTool.
 */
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

// The operations given to the selection: the first three to SelectObject, kNone to
// DeselectObjects.
constexpr unsigned kAdd = 0xF0000001, kReplace = 0xF0000004, kRemove = 0xF0000008, kNone = 0xF0000000;
// Both ends belong to the range of commands that OnCmdMsg holds back during a drag.
constexpr UINT kEditFirst = 57632, kEditLast = 57644;
constexpr int kTitlePlaceholder = 13, kCentreTitlePlaceholder = 15;

// Either key is enough: MK_LBUTTON with MK_SHIFT is 0x5, and 0x5 & 0xC leaves 4, so the click
// extends the selection.
bool Extends(UINT flags) { return (flags & (MK_SHIFT | MK_CONTROL)) != 0; }

// Without a current slide every state hands over to the no-slide state.
bool NeedsSlide(CPTool& tool)
{
    // True means the state has changed and the caller must return at once, as it has no slide to
    // work on.
    if (tool.GetCurrentSlide())
        return false;
    tool.SetState(&CPTool::NoSlideState());
    return true;
}

// Puts off the choice of the first state until an event comes, because a new tool has no host and
// so no document to ask.
class ToolInitial final : public CPToolState {
    CPToolState& Next(CPTool& tool)
    {
        // The switch comes first and the same event is then run by the new state, so the first
        // click or key is not lost. Neither successor leads back here.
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
    // Typing before any click still reaches the title.
    int OnChar(CPTool& t, UINT c, UINT r, UINT f) override { return Next(t).OnChar(t, c, r, f); }
};

// A click into an empty presentation adds its first slide.
class ToolNoSlide final : public CPToolState {
    // Runs on the button's release, not the press, so the click that makes the slide starts no
    // drag on it. When the command fails the state stays and the next click tries again.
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

// The resting state: clicks change the selection, typing opens an object for editing, and a press
// leaves a drag mode behind that the next mouse move turns into a drag.
class ToolSelect final : public CPToolState {
public:
    int OnLButtonDown(CPTool& tool, UINT flags, float x, float y) override
    {
        // A left press during a right-button drag is ignored. Past this line the slide is not
        // null, and so neither is the selection it came from.
        if (tool.DragMode() == CPTool::kDragRight || NeedsSlide(tool))
            return 0;
        CPSelection* selection = tool.GetSelection();
        bool hit = false;
        if (CPObjectTracker* tracker = tool.GetTracker()) {
            // Stays true when the press ends on a handle below, so that OnMouseMove does not ask
            // the tracker for a plain body move. The other paths set it anew.
            m_pending = true;
            CPClickInfo click;
            click.hit = tracker->HitTestEx(x, y, &click.object);
            if (click.hit != CPObjectTracker::kHitNothing) {
                click.x = x, click.y = y, click.flags = flags, click.kind = 0;
                // 0 means the tracker has used up the click itself: no drag follows and the mouse
                // is not captured.
                if (tracker->OnClick(click) == 0) {
                    tool.SetDragMode(CPTool::kDragNone);
                    return 0;
                }
                // On the body or band of the selection: the press goes on below, but the selection
                // must stay as it is.
                hit = true;
                // A handle: the drag resizes.
                if (click.hit != CPObjectTracker::kHitBody && click.hit != CPObjectTracker::kHitBand) {
                    tool.CaptureMouse();
                    tool.SetDragMode(CPTool::kDragLeft);
                    return 0;
                }
            }
        }
        ULONG detail = 0;
        CPSlideObject* object = tool.GetCurrentSlide()->HitTestDetail(CPPointF{x, y}, &detail);
        if (object || hit) {
            // Must be asked before SelectObject, which would make it true for every object. With A
            // and B selected, a press on A gives true; a press on an unselected C gives false.
            m_pending = object && selection->IsObjectIdSelected(object->GetId());
            // A press on the tracker keeps the whole selection, so several selected objects can be
            // dragged together.
            if (!hit && object)
                selection->SelectObject(object, Extends(flags) ? kAdd : kReplace);
            // The object just selected may take the press itself (an empty placeholder fills).
            if (CPObjectTracker* tracker = tool.GetTracker()) {
                // Asked again because the selection may just have changed; with nothing selected
                // before, this is the first tracker there is.
                CPClickInfo click;
                click.hit = tracker->HitTestEx(x, y, &click.object);
                click.x = x, click.y = y, click.flags = flags, click.kind = 0;
                if (click.hit != CPObjectTracker::kHitNothing && tracker->OnClick(click) == 0) {
                    tool.SetDragMode(CPTool::kDragNone);
                    return 0;
                }
            }
        } else {
            m_pending = false;
            // With the selection empty GetTracker gives no selection tracker, and that is how
            // OnMouseMove knows to start the rubber band.
            selection->DeselectObjects(kNone);
        }
        // With the capture, the moves and the release still arrive when the pointer leaves the
        // window.
        tool.CaptureMouse();
        tool.SetDragMode(CPTool::kDragLeft);
        return 0;
    }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        // Shift or Ctrl on an object already selected takes it out, but only at the release: if
        // the mouse moved in between, the transform state has taken over and gets the release
        // instead, so the object is dragged and stays selected.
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
    int OnLButtonDblClk(CPTool& tool, UINT flags, float, float) override
    {
        CPObjectTracker* tracker = tool.GetTracker();
        if (!tracker)
            return 0;
        // The place of the last recorded press is used, not the one passed in: Windows sends the
        // double click in place of the second press, so this is the first click's.
        const CPTool::Event& press = tool.Left().down;
        CPClickInfo click;
        click.hit = tracker->HitTestEx(press.x, press.y, &click.object);
        if (click.hit == CPObjectTracker::kHitNothing)
            return 0;
        // The kinds given to the tracker are 0 for a left press, 1 for a right press and 2 for a
        // left double click.
        click.x = press.x, click.y = press.y, click.flags = flags, click.kind = 2;
        if (tracker->OnClick(click) == 0) {
            tool.SetDragMode(CPTool::kDragNone);
            tool.ReleaseMouse();
        }
        return 0;
    }
    int OnRButtonDown(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragLeft || NeedsSlide(tool))
            return 0;
        if (CPObjectTracker* tracker = tool.GetTracker()) {
            CPClickInfo click;
            click.hit = tracker->HitTestEx(x, y, &click.object);
            if (click.hit != CPObjectTracker::kHitNothing) {
                click.x = x, click.y = y, click.flags = flags, click.kind = 1;
                // A right press on the tracker never changes the selection. The drag starts only
                // when the tracker leaves the click to us.
                if (tracker->OnClick(click) != 0) {
                    tool.CaptureMouse();
                    tool.SetDragMode(CPTool::kDragRight);
                }
                return 0;
            }
        }
        CPSelection* selection = tool.GetSelection();
        ULONG hit = 0;
        if (CPSlideObject* object = tool.GetCurrentSlide()->HitTestDetail(CPPointF{x, y}, &hit))
            selection->SelectObject(object, Extends(flags) ? kAdd : kReplace);
        else
            selection->DeselectObjects(kNone);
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
        CPObjectTracker* tracker = tool.GetTracker();
        if (!tracker) {
            // Nothing selected: the drag draws a rubber band.
            tool.SetState(&CPTool::RectSelectState());
            return tool.State()->OnMouseMove(tool, flags, x, y);
        }
        // The drag starts from where the button went down, with the keys held then, not from this
        // first move; otherwise the distance moved so far would be lost.
        const CPTool::Event& press = tool.DragMode() == CPTool::kDragRight ? tool.Right().down : tool.Left().down;
        CPTrackInfo info;
        info.x = press.x, info.y = press.y, info.modifiers = press.flags;
        // A press that selected a new object moves it wherever on it the press was.
        info.hit = m_pending ? CPObjectTracker::kHitNothing : CPObjectTracker::kHitBody;
        // When the tracker starts nothing the drag mode stays set, so the next move asks it again.
        const int begun = tracker->BeginTrack(info);
        if (begun != CPObjectTracker::kMoving && begun != CPObjectTracker::kResizing)
            return 0;
        // Must be set before the move is passed on, as the transform state works on the active
        // tracker only.
        tool.SetActiveTracker(tracker);
        tool.SetState(&CPTool::TransformState());
        return tool.State()->OnMouseMove(tool, flags, x, y);
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override
    {
        // Keys do nothing while a button is down, so the selection cannot change under a press or
        // a drag.
        if (tool.Left().state & 1 || tool.Right().state & 1)
            return -1;
        if (key == VK_ESCAPE && tool.GetSelection()) {
            tool.GetSelection()->DeselectObjects(kNone);
            return -1;
        }
        return 0;
    }
    int OnChar(CPTool& tool, UINT ch, UINT repeat, UINT flags) override
    {
        if (tool.Left().state & 1 || tool.Right().state & 1)
            return -1;
        CPSelection* selection = tool.GetSelection();
        CPSlide* slide = tool.GetCurrentSlide();
        if (!selection || !slide)
            return 0;
        // Tab selects the next object in z order after the last one selected, and wraps: with
        // three objects and the third selected, (2 + 1) % 3 gives 0, the first. With nothing
        // selected it also takes the first.
        if (ch == VK_TAB) {
            const std::vector<CPSlideObject*> objects = slide->ObjectsInZOrder();
            if (objects.empty())
                return -1;
            size_t next = 0;
            const std::vector<CPSlideObject*> selected = selection->Objects();
            if (!selected.empty()) {
                const auto at = std::find(objects.begin(), objects.end(), selected.back());
                if (at != objects.end())
                    next = size_t(at - objects.begin() + 1) % objects.size();
            }
            selection->SelectObject(objects[next], kReplace);
            return -1;
        }
        // The characters of control shortcuts (Ctrl+A gives 1) type nothing, so they do not
        // start editing the title either; Enter and Backspace do.
        if (ch < 0x20 && ch != u'\r' && ch != u'\b')
            return -1;
        CPSlideObject* target = nullptr;
        // Several selected objects give no single target for the text, so the character is
        // dropped.
        if (selection->GetObjectCount() > 1)
            return -1;
        if (selection->GetObjectCount() == 1) {
            target = selection->Objects().front();
            // A shape takes typed text as its own, anchored in its middle.
            if (!target->GetText() && target->Current() != CPImplKind::TextArt && target->EnsureText()) {
                target->GetText()->MarkShapeText(1);
                target->SetVerticalAnchor(1);
            }
        } else {
            // With nothing selected typing goes to the slide's title, in either of its two
            // placeholder kinds.
            target = slide->FindPlaceholder(kTitlePlaceholder);
            if (!target)
                target = slide->FindPlaceholder(kCentreTitlePlaceholder);
        }
        if (!target || !tool.Host())
            return -1;
        // The character is packed as the WM_CHAR it came from and goes along with the activation,
        // so that the editor can take it as its first input. Flags 0x1E with repeat 1 give an
        // lParam of 0x001E0001.
        MSG msg{};
        msg.hwnd = tool.Host()->ToolWindow();
        msg.message = WM_CHAR;
        msg.wParam = ch;
        msg.lParam = LPARAM((flags << 16) | (repeat & 0xFFFF));
        tool.Host()->ActivateObject(target, &msg, 4);
        return -1;
    }
    int OnSetCursor(CPTool& tool, float x, float y, UINT) override
    {
        CPSlide* slide = tool.GetCurrentSlide();
        if (!slide) {
            tool.SetState(&CPTool::NoSlideState());
            return 0;
        }
        // The tracker lies over the objects, so its cursor wins; 0 means it has none for this
        // point and the object below is asked.
        if (CPObjectTracker* tracker = tool.GetTracker())
            if (const int cursor = tracker->GetCursor(x, y))
                return cursor;
        ULONG hit = 0;
        if (CPSlideObject* object = slide->HitTestDetail(CPPointF{x, y}, &hit))
            return CPSlide::GetCursor(object, hit, (::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_CONTROL)) < 0);
        return 0;
    }

private:
    // Whether the current press fell on something selected before it. Read by the first move and
    // by the release, which clears it.
    bool m_pending = false;
};

// The rubber band: a focus rectangle from the press to the pointer, drawn straight on the window,
// and at the end the selection of the objects found in it.
class ToolRectSelect final : public CPToolState {
public:
    // SetState calls this on leaving, so the next band starts by drawing and not by removing a
    // rectangle of an earlier drag.
    void Release() override { m_drawn = false; }
    int OnMouseMove(CPTool& tool, UINT, float x, float y) override
    {
        // Must come before m_rect changes: only the very same rectangle, drawn again, removes the
        // old one.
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
        // A key carries no position, so the band ends at the corner of the last mouse move.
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
        // Depends on the drag mode, so it has to be read before End resets it.
        const CPTool::Event& e = tool.DragMode() == CPTool::kDragRight ? tool.Right().down : tool.Left().down;
        return CPPointF{e.x, e.y};
    }
    static RECT DeviceRect(CPTool& tool, CPPointF a, CPPointF b)
    {
        // Ordered after the mapping to pixels, as a drag may go any way: device points (100, 80)
        // and (40, 120) give the rectangle 40, 80, 100, 120.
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
        // Also set when called from Erase, which therefore clears it afterwards.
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
        // In slide points, unlike m_rect, because the slide is searched with it.
        const CPRectF box{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                          std::max(start.y, end.y)};
        if (CPSlide* slide = tool.GetCurrentSlide()) {
            // Without Shift or Ctrl three objects found are selected as replace, add, add; with
            // one of them as add, add, add. An empty box leaves the selection alone.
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

    // The band's moving end in slide points; m_rect holds the same band in pixels as last drawn,
    // which Erase needs.
    CPPointF m_corner{};
    RECT m_rect{};
    bool m_drawn = false;
};

// Drives the tracker of a move or resize: the objects follow the pointer, the release records
// the change as one undo step, Escape puts everything back.
class ToolTransform final : public CPToolState {
public:
    int OnMouseMove(CPTool& tool, UINT flags, float x, float y) override
    {
        if (CPObjectTracker* tracker = tool.ActiveTracker())
            tracker->Track(Info(x, y, flags));
        // Repeated at every move; from the first one on, the view shows the tracker's outline in
        // place of the handles.
        tool.BeginTrackerDraw();
        tool.InvalidateView();
        return 0;
    }
    int OnLButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() != CPTool::kDragLeft)
            return -1;
        // The hint tells the document's listeners which button made the move; the right button has
        // its own.
        Finish(tool, Info(x, y, flags), CPTool::kHintMoved);
        return 0;
    }
    int OnRButtonUp(CPTool& tool, UINT flags, float x, float y) override
    {
        if (tool.DragMode() == CPTool::kDragRight)
            Finish(tool, Info(x, y, flags), CPTool::kHintRightMoved);
        return -1;
    }
    int OnKeyDown(CPTool& tool, UINT key, UINT, UINT) override
    {
        if (key != VK_ESCAPE || tool.DragMode() != CPTool::kDragLeft)
            return 0;
        tool.InvalidateView();
        // Cancelled before the notification, so that listeners see the objects back in their old
        // places, and before End, which clears the active tracker.
        if (CPObjectTracker* tracker = tool.ActiveTracker())
            tracker->CancelTrack();
        if (CPDoc* doc = tool.GetDocument())
            doc->Notify(CPTool::kHintMoved, 0);
        End(tool);
        return 0;
    }
    int OnLButtonDown(CPTool& tool, UINT, float, float) override
    {
        // A left press during a right-button drag is ignored here too, as in the select state; in
        // other drag modes it cancels the drag. OnRButtonDown mirrors this.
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
    static CPTrackInfo Info(float x, float y, UINT flags)
    {
        CPTrackInfo info;
        info.x = x, info.y = y, info.modifiers = flags;
        return info;
    }
    static void Finish(CPTool& tool, const CPTrackInfo& info, UINT hint)
    {
        tool.InvalidateView();
        // The order matters: the change is recorded, then the listeners are told of it, and only
        // then does End let go of the tracker.
        if (CPObjectTracker* tracker = tool.ActiveTracker())
            tracker->EndTrack(info);
        if (CPDoc* doc = tool.GetDocument())
            doc->Notify(hint, 0);
        End(tool);
    }
    // The other button: the drag stops where it is, without a record.
    static void Stop(CPTool& tool)
    {
        if (CPObjectTracker* tracker = tool.ActiveTracker())
            tracker->CancelTrack();
        tool.InvalidateView();
        End(tool);
    }
    static void End(CPTool& tool)
    {
        // GetTracker falls back to the active tracker when nothing is selected, so one left here
        // would keep the next empty drag from starting a rubber band.
        tool.SetActiveTracker(nullptr);
        tool.SetDragMode(CPTool::kDragNone);
        tool.ReleaseMouse();
        tool.EndTrackerDraw();
        tool.SetState(&CPTool::SelectState());
        // The selection's handles again: a paint while the change was written (the document's
        // notifications repaint at once) still showed the drag's outline alone.
        tool.InvalidateView();
    }
};

} // namespace

CPToolState::~CPToolState() = default;

CPToolState& CPTool::InitialState()
{
    // One object for the whole process, made at the first call and never deleted by a tool, so
    // tools may hold and compare plain pointers to it. The same holds for the four states below.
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
    // Cleanup runs here, while the members still live: the tracker was made with a reference to
    // this tool and must be cancelled before the tool goes. The state is only released, not
    // deleted.
    m_state->Release();
    if (m_tracker)
        m_tracker->CancelTrack();
    DropNewObject();
    ReleaseMouse();
}

bool CPTool::SetView(IPToolHost* host)
{
    // A null host is refused and the earlier one stays. The host is not owned.
    if (!host)
        return false;
    m_host = host;
    return true;
}

void CPTool::SetState(CPToolState* state)
{
    // The old state is released before the switch, also when it is set again. Null means the
    // select state.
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
    // Document, selection and slide are looked up anew each time, and a missing link gives null. A
    // slide that is not null therefore proves that the host, document and selection are there,
    // which the states rely on.
    CPSelection* selection = GetSelection();
    return selection ? selection->GetCurrentSlide() : nullptr;
}

void CPTool::CaptureMouse()
{
    // Without a window nothing is captured and the flag stays false, so ReleaseMouse has nothing
    // to undo.
    if (m_captured || !m_host || !m_host->ToolWindow())
        return;
    m_captured = true;
    ::SetCapture(m_host->ToolWindow());
}

void CPTool::ReleaseMouse()
{
    // ReleaseCapture would also take the capture from another window of the thread, so it is
    // called only for a capture this tool took.
    if (!m_captured)
        return;
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns; a handler
    // that comes back here then finds nothing to do.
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
    // Bit 1 of the state means the button is down, bit 4 that it was double-clicked. The event is
    // stored before the state runs, since the states read the press back later, at the first move
    // or the release.
    m_left.state |= 1;
    m_left.down = Event{flags, x, y};
    return m_state->OnLButtonDown(*this, flags, x, y);
}

int CPTool::OnLButtonUp(UINT flags, float x, float y)
{
    // Clears only the pressed bit; the double-click bit stays.
    m_left.state &= ~1u;
    m_left.up = Event{flags, x, y};
    return m_state->OnLButtonUp(*this, flags, x, y);
}

int CPTool::OnLButtonDblClk(UINT flags, float x, float y)
{
    m_left.state |= 4;
    // The stored press is left untouched, and the select state's double click depends on that.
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

// Keys, characters and cursor requests are not recorded; the state gets them directly.
int CPTool::OnKeyDown(UINT key, UINT repeat, UINT flags) { return m_state->OnKeyDown(*this, key, repeat, flags); }
int CPTool::OnKeyUp(UINT key, UINT repeat, UINT flags) { return m_state->OnKeyUp(*this, key, repeat, flags); }
int CPTool::OnChar(UINT ch, UINT repeat, UINT flags) { return m_state->OnChar(*this, ch, repeat, flags); }
int CPTool::OnSetCursor(float x, float y, UINT message) { return m_state->OnSetCursor(*this, x, y, message); }

void CPTool::Draw(IGraphics* graphics, HDC dc)
{
    // During a tracked drag the outline takes the place of whatever the state would draw, and
    // DrawTrackers leaves out the handles.
    if (m_trackerDraws) {
        if (m_activeTracker)
            m_activeTracker->DrawTracking(dc);
        return;
    }
    m_state->Draw(*this, graphics, dc);
}

CPObjectTracker* CPTool::GetTracker()
{
    CPSelection* selection = GetSelection();
    // With nothing selected there is a tracker only while one is active, so outside a drag this is
    // null, and callers must test for it.
    if (!selection || selection->GetObjectCount() == 0)
        return m_activeTracker;
    // Made at the first selection and then kept, so one tracker serves all later selections of
    // this tool.
    if (!m_tracker)
        m_tracker = std::make_unique<CPObjectTracker>(*this);
    return m_tracker.get();
}

void CPTool::DrawTrackers(HDC dc)
{
    if (m_trackerDraws)
        return;
    if (CPObjectTracker* tracker = GetTracker())
        tracker->DrawTrackers(dc);
}

BOOL CPTool::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO*)
{
    // During a drag these commands are shown disabled, and one that arrives anyway is reported as
    // handled, so it reaches no other target and cannot change the objects being dragged.
    if (m_dragMode != kDragNone && nID >= kEditFirst && nID <= kEditLast) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    // Code 0 without extra data is a command being carried out, not a request for its menu state.
    // It puts the tool back in the select state first, which also leaves the no-slide state, and
    // FALSE then lets the command go on to its real handler.
    if (nCode == 0 && !pExtra && nID != kCancelCommand) {
        SetState(&SelectState());
        DropNewObject();
    }
    return FALSE;
}
