/*
 * Finds which part of a selected object a point touches, and turns clicks and drags into
 * activation, moves or resizes. Points arrive in slide coordinates; the tool's host converts them
 * to device pixels for hit testing and drawing, while the objects themselves are changed in slide
 * coordinates. A drag runs from BeginTrack through Track to EndTrack or CancelTrack, and m_tracked
 * holds a reference to each object until Forget releases it.
 */
#include "apps/qvshow/ui/ObjectTracker.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/ui/Tool.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Tracker.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kTrackerStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;

// Handles big enough to grab at any zoom.
constexpr int kHandlePixels = 7;

CRectTracker MakeTracker(const RECT& box)
{
    CRectTracker tracker(&box, kTrackerStyle);
    tracker.m_nHandleSize = kHandlePixels;
    return tracker;
}

} // namespace

CPObjectTracker::CPObjectTracker(CPTool& tool) : m_tool(tool) {}

CPObjectTracker::~CPObjectTracker()
{
    // Destroying the tracker in the middle of a drag cancels it, which also gives back the
    // references.
    CancelTrack();
}

POINT CPObjectTracker::ToDevice(float x, float y) const
{
    IPToolHost* host = m_tool.Host();
    // Without a host the slide coordinates are truncated and used as pixels.
    return host ? host->SlideToDevice(x, y) : POINT{LONG(x), LONG(y)};
}

RECT CPObjectTracker::DeviceBox(CPSlideObject* object) const
{
    RectF box{};
    if (!object->GetBoundingRect(box))
        return RECT{};
    const POINT a = ToDevice(box.left, box.top), b = ToDevice(box.right, box.bottom);
    // The converted corners may come out in either order; PtInRect needs left below right and top
    // below bottom.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int CPObjectTracker::HitTest(float x, float y) const
{
    return HitTestEx(x, y, nullptr);
}

int CPObjectTracker::HitTestEx(float x, float y, CPSlideObject** object) const
{
    if (object)
        *object = nullptr;
    CPSelection* selection = m_tool.GetSelection();
    if (!selection)
        return kHitNothing;
    const POINT p = ToDevice(x, y);
    const std::vector<CPSlideObject*> objects = selection->Objects();
    // The last selected lies on top of the others' handles.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const RECT box = DeviceBox(*it);
        const CRectTracker tracker = MakeTracker(box);
        int hit = tracker.HitTest(CPoint(p.x, p.y));
        // CRectTracker's middle hit lies outside this range, so body and band are worked out
        // below. Away from the handles, with the box's left edge at 100, a point at x = 97 falls
        // in the 4-pixel band and one at x = 95 hits nothing.
        if (hit >= CRectTracker::hitTopLeft && hit <= CRectTracker::hitLeft)
            hit = tracker.NormalizeHit(hit);
        else if (::PtInRect(&box, p))
            hit = kHitBody;
        else {
            RECT band = box;
            ::InflateRect(&band, kBandPixels, kBandPixels);
            hit = ::PtInRect(&band, p) ? kHitBand : kHitNothing;
        }
        if (hit != kHitNothing) {
            if (object)
                *object = *it;
            // The first object with any hit wins, so the body or band of a later selected object
            // hides a handle of an earlier one beneath it.
            return hit;
        }
    }
    return kHitNothing;
}

bool CPObjectTracker::PressesIntoText(const CPClickInfo& info) const
{
    // A press on the text of a text box, a filled placeholder or a shape puts the caret there;
    // the frame's band moves it, and Shift or Ctrl only select.
    if (!info.object || info.hit != kHitBody || (info.flags & (MK_SHIFT | MK_CONTROL)))
        return false;
    // A text object qualifies even when empty, a shape only when it already has text.
    const CPImplKind kind = info.object->Current();
    const CPText* text = info.object->GetText();
    if (kind != CPImplKind::Text && !(kind == CPImplKind::Shape && text && !text->GetString().empty()))
        return false;
    RectF area{};
    // With no text area to test against, the whole body counts as text.
    if (!info.object->GetTextRect(area))
        return true;
    const POINT p = ToDevice(info.x, info.y), a = ToDevice(area.left, area.top), b = ToDevice(area.right, area.bottom);
    // PtInRect leaves out the right and bottom edges; adding 1 brings them in.
    const RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    return ::PtInRect(&box, p) != FALSE;
}

int CPObjectTracker::ActivateAtPress(const CPClickInfo& info)
{
    IPToolHost* host = m_tool.Host();
    if (!host)
        return -1;
    MSG msg{};
    msg.hwnd = host->ToolWindow();
    msg.message = WM_LBUTTONDOWN;
    msg.wParam = info.flags;
    // The position travels in msg.pt, in screen coordinates as MSG defines it, and lParam carries
    // no point. The double-click in OnClick does the reverse: client coordinates in lParam and pt
    // left at zero.
    msg.lParam = -1;
    msg.pt = ToDevice(info.x, info.y);
    if (msg.hwnd)
        ::ClientToScreen(msg.hwnd, &msg.pt);
    return host->ActivateObject(info.object, &msg, int(0xF0000004)) == 0 ? 0 : -1;
}

int CPObjectTracker::OnPlaceholderClick(const CPClickInfo& info)
{
    // Text kinds fill on any click, content kinds (object, chart, table...) on a double-click;
    // Shift or Ctrl only select.
    const int kind = info.object->GetPlaceholderKind();
    const bool single = (kind >= 1 && kind <= 4) || (kind >= 13 && kind <= 18);
    const bool twice = kind >= 19 && kind <= 25;
    // A placeholder of kind 2 passes on a left press, one of kind 19 only when info.kind is 2.
    // Otherwise -1 tells the caller that the click was not handled.
    if (info.hit != kHitBody || !(single || (twice && info.kind == 2)) || (info.flags & (MK_SHIFT | MK_CONTROL)))
        return -1;
    IPToolHost* host = m_tool.Host();
    if (!host)
        return -1;
    MSG msg{};
    msg.hwnd = host->ToolWindow();
    msg.message = info.kind == 1 ? WM_RBUTTONDOWN : info.kind == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    msg.wParam = info.flags;
    msg.lParam = -1;
    // The caret goes where the press was, taken as the pointer's position.
    const POINT p = ToDevice(info.x, info.y);
    msg.pt = p;
    if (msg.hwnd)
        ::ClientToScreen(msg.hwnd, &msg.pt);
    host->ActivateObject(info.object, &msg, int(0xF0000004));
    // The click counts as handled whatever ActivateObject answered, unlike in ActivateAtPress.
    return 0;
}

int CPObjectTracker::OnClick(const CPClickInfo& info)
{
    // Comes first because a placeholder follows its own rules; its answer is final, and the text
    // and double-click tests below are not tried.
    if (info.object && info.object->Current() == CPImplKind::Placeholder)
        return OnPlaceholderClick(info);
    if (info.kind == 0 && PressesIntoText(info))
        return ActivateAtPress(info);
    // Only a double-click on a body is the tracker's: it activates the object (text editing,
    // or the object's own verb). Presses fall through to the selection and the drag.
    if (info.kind != 2 || !info.object || (info.hit != kHitBody && info.hit != kHitBand))
        return -1;
    IPToolHost* host = m_tool.Host();
    if (!host)
        return -1;
    MSG msg{};
    msg.hwnd = host->ToolWindow();
    msg.message = WM_LBUTTONDBLCLK;
    msg.wParam = info.flags;
    const POINT p = ToDevice(info.x, info.y);
    msg.lParam = MAKELPARAM(p.x, p.y);
    return host->ActivateObject(info.object, &msg, 0) == 0 ? 0 : -1;
}

int CPObjectTracker::BeginTrack(const CPTrackInfo& info)
{
    // A drag still open is cancelled first, so its objects go back and their references are
    // released before m_tracked is filled again.
    CancelTrack();
    CPSlideObject* hitObject = nullptr;
    int hit = info.hit;
    // Only this search fills hitObject, so a resize can start only when info.hit is -1; a handle
    // code passed in is refused below.
    if (hit == kHitNothing)
        hit = HitTestEx(info.x, info.y, &hitObject);
    if (hit == kHitNothing)
        return kRefused;
    CPSelection* selection = m_tool.GetSelection();
    if (!selection)
        return kRefused;
    if (hit >= 0 && hit <= 7) {
        // A handle resizes the one object it belongs to.
        if (!hitObject || !hitObject->GetBoundingRect(m_from))
            return kRefused;
        m_tracked.push_back(hitObject);
        m_handle = hit;
    } else {
        // Any other hit moves the whole selection, not just the object under the pointer.
        m_tracked = selection->Objects();
        m_handle = -1;
    }
    if (m_tracked.empty())
        return kRefused;
    for (CPSlideObject* o : m_tracked) {
        // The reference keeps the object alive until Forget, even if it leaves the document during
        // the drag.
        o->ExternalAddRef();
        o->BeginTrack();
    }
    m_startX = info.x;
    m_startY = info.y;
    m_tracking = true;
    return m_handle >= 0 ? kResizing : kMoving;
}

void CPObjectTracker::Track(const CPTrackInfo& info)
{
    if (!m_tracking || !std::isfinite(info.x) || !std::isfinite(info.y))
        return;
    // Each resize starts again from m_from, the box at the press, so rounding does not build up
    // over a drag.
    if (m_handle >= 0) {
        // A resize too small to keep leaves the last good box.
        m_tracked.front()->ResizeByHandle(m_from, m_handle, PointF{info.x, info.y},
                                          int(info.modifiers & (MK_SHIFT | MK_CONTROL)));
        return;
    }
    // The objects get the whole offset since the press, not the last step: from a start at x = 10,
    // pointer positions 12 and 15 pass 2 and then 5.
    for (CPSlideObject* o : m_tracked)
        o->Track(info.x - m_startX, info.y - m_startY);
}

bool CPObjectTracker::EndTrack(const CPTrackInfo& info)
{
    if (!m_tracking)
        return false;
    // Applies the release point before the drag is closed, while m_tracking is still set.
    Track(info);
    CPDoc* doc = m_tool.GetDocument();
    CPSelection* selection = m_tool.GetSelection();
    // Opened before the objects end their tracks and closed after them, so their changes fall into
    // one undo step. Without a document or selection the drag still ends, with no bracket.
    CPUndoCommandData* bracket =
        doc && selection ? doc->AddUndoCommand(selection, 0, m_handle >= 0 ? CPSelection::kUndoEdit : CPSelection::kUndoDrag, 1)
                         : nullptr;
    bool changed = false;
    // EndTrack stands left of the ||, so it runs for every object even after one has reported a
    // change.
    for (CPSlideObject* o : m_tracked)
        changed = o->EndTrack() || changed;
    if (bracket) {
        if (changed)
            bracket->End();
        else
            bracket->Cancel();
    }
    Forget();
    return changed;
}

void CPObjectTracker::CancelTrack()
{
    if (!m_tracking)
        return;
    for (CPSlideObject* o : m_tracked)
        o->CancelTrack();
    Forget();
}

// Both callers check m_tracking first, so every object here holds the reference that BeginTrack
// took.
void CPObjectTracker::Forget()
{
    for (CPSlideObject* o : m_tracked)
        o->ExternalRelease();
    m_tracked.clear();
    m_tracking = false;
    m_handle = -1;
}

int CPObjectTracker::GetCursor(float x, float y) const
{
    CPSlideObject* object = nullptr;
    const int hit = HitTestEx(x, y, &object);
    return object && hit >= 0 && hit <= 7 ? object->ResizeCursor(hit) : 0;
}

void CPObjectTracker::DrawTrackers(HDC dc) const
{
    CPSelection* selection = m_tool.GetSelection();
    // The handles are left out during a drag, when DrawTracking shows outlines instead.
    if (!dc || !selection || m_tracking)
        return;
    CDC cdc;
    cdc.Attach(dc);
    for (CPSlideObject* o : selection->Objects())
        MakeTracker(DeviceBox(o)).Draw(&cdc);
    // The DC belongs to the caller; without Detach the CDC destructor would delete it.
    cdc.Detach();
}

void CPObjectTracker::DrawTracking(HDC dc) const
{
    if (!dc || !m_tracking)
        return;
    for (CPSlideObject* o : m_tracked) {
        RECT box = DeviceBox(o);
        ::InflateRect(&box, 1, 1);
        // DrawFocusRect works by XOR, so drawing the same rectangle a second time erases it.
        DrawFocusRect(dc, &box);
    }
}
