// Text frames made by the view: the insert-frame command arms the frame tool (the next press
// draws the frame with a rubber band) or, over a text selection, wraps the selection in a new
// frame; the callout command arms the callout tool (the next press places a box with a pointer).
// Each new frame is one undo step.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/BodyTransfer.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/Tool.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Menu.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <vector>

namespace {

// A click without a drag draws a frame of 2 x 2 inches.
constexpr int ClickFrameSize = 508;
// A frame wrapped round a selection is this much wider and higher than its share of the text
// area, for its margins.
constexpr int WrapExtraWidth = 72, WrapExtraHeight = 36;
// The room a wrapped picture, effect or graphic gets on the right and below.
constexpr int WrapObjectRoom = 30;
constexpr int MinimumTrackPixels = 8;
constexpr UINT CmdFullScreen = 38616;
// The menu of a right press on a text frame's band.
constexpr UINT FrameMenuId = 14031;
// Half the side of the box round a callout's pointer, in pixels.
constexpr int AnchorBoxHalf = 6;
// A callout's box is 36 mm square; its pointer stands 18 mm left of it, or, where that would
// leave the text column, 54 mm right of the box's left edge.
constexpr int CalloutBox = 360, CalloutPointerLeft = 180, CalloutPointerRight = 540;

// The frame's new step on the document's stack (the stack owns it once it takes it).
void RecordNewFrame(CWDocument& doc, CTextBody& anchor, CFrame& frame)
{
    if (doc.recordUndo != 1 || !doc.undoStack)
        return;
    auto* op = new CWOpFrame(&anchor, &frame, 1);
    if (!doc.undoStack->Push(op))
        delete op;
}

// The selected picture, effect, graphic or embedded object of the main text, in that order;
// null when none stands there.
GField* SelectedObjectToWrap(const CWView& view)
{
    CWDocument* doc = view.GetWDocument();
    CTextBody* main = doc ? doc->GetMainBody() : nullptr;
    for (const CWView::ObjectSlot slot : {CWView::PictureSlot, CWView::PageEffectSlot, CWView::GraphicSlot,
                                          CWView::OleSlot})
        if (GField* object = view.GetSelectedObject(slot);
            object && main && object->m_pBody == main && main->GetFieldAt(object->m_nPos) == object)
            return object;
    return nullptr;
}

} // namespace

void CWView::OnInsertFrame()
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    if (!main)
        return;
    if (!SelectedObjectToWrap(*this) && (GetCaretBody() != main || main->selStart == main->selEnd)) {
        m_nInsertTool = InsertFrameTool;
        UpdateCaret(FALSE);
        return;
    }
    WrapSelectionInFrame();
    UpdateCaret(FALSE);
}

CFrame* CWView::CreateFrameOnPage(CTextBody& anchor, int page, const RECT& onPage)
{
    if (!m_pDoc || m_pDoc->GetSectionCount() == 0)
        return nullptr;
    // Anchored at the first paragraph that starts on the page; its place is relative to the page.
    int para = anchor.paragraphs.GetCount() > 1 ? anchor.paragraphs.GetCount() - 2 : 0;
    for (int p = 0; p + 1 < anchor.paragraphs.GetCount(); ++p)
        if (anchor.FindFrameIndexAt(anchor.ParagraphStart(p)) >= page) {
            para = p;
            break;
        }
    return m_pDoc->InsertTextFrame(&anchor, para, onPage.left, onPage.top, onPage.right, onPage.bottom);
}

BOOL CWView::InsertFrameAt(CPoint point, const CWHitTest& hit)
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    m_nInsertTool = 0;
    if (!main)
        return FALSE;
    CWRectTracker tracker(CRect(point, point), CRectTracker::solidLine);
    tracker.m_sizeMin = CSize(MinimumTrackPixels, MinimumTrackPixels);
    const BOOL moved = TrackTrackerHandle(this, &tracker, CRectTracker::hitBottomRight, nullptr, point);
    if (tracker.m_bCancelled)
        return FALSE;
    CRect r = tracker.m_rect;
    r.NormalizeRect();
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    DeviceToDoc(left, top);
    DeviceToDoc(right, bottom);
    if (!moved || right - left < 1 || bottom - top < 1) {
        right = left + ClickFrameSize;
        bottom = top + ClickFrameSize;
    }
    const int page = std::max(hit.nPage, 0);
    const int offset = GetPageOffset(page);
    // The outermost body that holds the caret's body (a frame's text belongs to its anchor).
    CTextBody* anchor = GetCaretBody();
    for (int guard = 0; anchor && anchor->kind == CTextBody::FrameBody && anchor->firstFrame &&
                        anchor->firstFrame->anchorBody && guard < 16;
         ++guard)
        anchor = anchor->firstFrame->anchorBody;
    if (!anchor || anchor->kind == CTextBody::CellBody)
        anchor = main;
    const int pages = m_nPageCount;
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    CFrame* frame = CreateFrameOnPage(*anchor, page, RECT{left, top - offset, right, bottom - offset});
    if (frame)
        RecordNewFrame(*m_pDoc, *anchor, *frame);
    if (group)
        group->Close();
    if (!frame)
        return FALSE;
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    SetActiveTextBody(frame->contentBody);
    UpdateCaret(TRUE);
    return TRUE;
}

void CWView::WrapSelectionInFrame()
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    if (!main || m_pDoc->GetSectionCount() == 0)
        return;
    GField* object = SelectedObjectToWrap(*this);
    if (!object && main->selStart == main->selEnd)
        return;
    const int start = object ? object->m_nPos : std::min(main->selStart, main->selEnd);
    const int end = object ? start + 1 : std::max(main->selStart, main->selEnd);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    const int page = std::max(main->FindFrameIndexAt(start), 0);
    RECT r{};
    if (object) {
        // Round the object where it stands; a picture, effect or graphic gets room beside it.
        const int line = main->FindLineAt(start);
        int ascent = 0;
        const SIZE extent = main->MeasureRange(start, end, FALSE, &ascent, nullptr);
        const POINT origin = main->GetLineOriginInFrame(line, page);
        const POINT frameOrigin = GetFrameOrigin(main, page);
        r.left = frameOrigin.x + origin.x + main->MeasureRange(main->lines[line].start, start, TRUE, nullptr, nullptr).cx;
        r.top = frameOrigin.y + origin.y + main->lines[line].baseline - ascent - GetPageOffset(page);
        r.right = r.left + extent.cx;
        r.bottom = r.top + ascent;
        if (object != GetSelectedObject(OleSlot)) {
            r.right += WrapObjectRoom;
            r.bottom += WrapObjectRoom;
        }
    } else {
        // At the selection start, a third of the text area wide and a quarter of it high.
        int x = 0, y = 0;
        SIZE size{};
        GetCaretRect(main, start, x, y, &size);
        PageFormat f = PageFormatOfPage(*m_pDoc, std::clamp(page, 0, std::max(m_nPageCount - 1, 0)));
        r = RECT{x, y - GetPageOffset(page), 0, 0};
        r.right = r.left + f.PrintableWidth() / 3;
        r.bottom = r.top + f.PrintableHeight() / 4;
    }
    r.right += WrapExtraWidth;
    r.bottom += WrapExtraHeight;
    const int pages = m_nPageCount;
    CFrame* frame = CreateFrameOnPage(*main, page, r);
    if (!frame) {
        if (group)
            group->Close();
        return;
    }
    // The wrapped frame keeps the size it was given: its margins are inside the rectangle.
    frame->heightMode = 2;
    frame->widthMode = 1;
    frame->UpdateRect(FALSE);
    RecordNewFrame(*m_pDoc, *main, *frame);
    // The selected content moves into the frame; a moved object is no longer selected.
    if (object)
        DeselectObjects();
    CopyBodyRange(*frame->contentBody, 0, *main, start, end);
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    main->ClearSelection();
    main->SetCaret(start);
    m_pDoc->recordUndo = recording;
    main->DeleteRange(start, end, TRUE);
    main->MarkAllForLayout();
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    SetActiveTextBody(frame->contentBody);
}

// ---- linking frames: the link command arms the link mode, the next press on a frame of the
// same text links it after the current frame ----

CFrame* CWView::GetCurrentFrame() const
{
    CTextBody* body = GetCaretBody();
    if (!body || body->kind != CTextBody::FrameBody || !body->firstFrame)
        return nullptr;
    return body->GetChainFrame(std::max(body->FindFrameIndexAt(body->caretPos), 0));
}

CFrame* CWView::GetMenuFrame() const
{
    if (m_pMenuFrame && m_pDoc)
        for (CTextBody* b : m_pDoc->bodies)
            if (b && b->kind == CTextBody::FrameBody)
                for (CFrame* f = b->firstFrame; f; f = f->next)
                    if (f == m_pMenuFrame)
                        return f;
    return GetCurrentFrame();
}

void CWView::OnFrameLinkMode()
{
    CFrame* frame = GetCurrentFrame();
    if (!frame || frame->next || (m_nFrameMode & FrameLinkMode))
        return;
    m_pLinkFrame = frame;
    m_nFrameMode |= FrameLinkMode;
}

void CWView::OnUpdateFrameLinkMode(CCmdUI* pCmdUI)
{
    CFrame* frame = GetCurrentFrame();
    pCmdUI->Enable(frame && !frame->next && !(m_nFrameMode & FrameLinkMode));
}

void CWView::OnUpdateFrameUnlink(CCmdUI* pCmdUI)
{
    CFrame* frame = GetCurrentFrame();
    pCmdUI->Enable(frame && (frame->next || frame->GetChainIndex() > 0) && !(m_nFrameMode & FrameLinkMode));
}

CFrame* CWView::GetLinkTargetAt(CPoint point) const
{
    CFrame* from = m_pLinkFrame;
    if (!(m_nFrameMode & FrameLinkMode) || !from || !m_pDoc)
        return nullptr;
    // The frame may have gone since the mode was armed (an undo): it must still be anchored.
    bool present = false;
    for (CTextBody* b : m_pDoc->bodies)
        for (int i = 0; b && i < b->anchoredFrames.GetCount() && !present; ++i)
            present = b->anchoredFrames[i] == from;
    CTextBody* anchor = present ? from->anchorBody : nullptr;
    if (!anchor)
        return nullptr;
    // The frame of the same anchoring text under the point, on its page; it takes the link
    // while it is empty and alone in its own text.
    int x = point.x, y = point.y;
    DeviceToDoc(x, y);
    const int page = PageFromOffset(y);
    const POINT onPage{x, y - GetPageOffset(page)};
    for (int i = 0; i < anchor->anchoredFrames.GetCount(); ++i) {
        CFrame* f = anchor->anchoredFrames[i];
        RECT r{};
        if (!f || f == from || !f->IsOnPage(page))
            continue;
        f->GetPageRect(page, r, FALSE);
        if (!::PtInRect(&r, onPage))
            continue;
        const CTextBody* own = f->contentBody;
        const bool free = own && own != from->contentBody && own->firstFrame == f && !f->next &&
                          own->GetTextLength() <= 3;
        return free ? f : nullptr;
    }
    return nullptr;
}

BOOL CWView::LinkFrameAt(CPoint point)
{
    CFrame* from = m_pLinkFrame;
    CFrame* target = GetLinkTargetAt(point);
    m_nFrameMode &= ~FrameLinkMode;
    m_pLinkFrame = nullptr;
    if (!target)
        return FALSE;
    const int pages = m_nPageCount;
    CTextBody* before = target->contentBody;
    m_pDoc->RecordFrameLink(from, target);
    if (target->contentBody == before)
        return FALSE;
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    UpdateCaret(TRUE);
    return TRUE;
}

void CWView::OnInsertCallout() { m_nInsertTool = InsertCalloutTool; }

BOOL CWView::InsertCalloutAt(CPoint point, const CWHitTest& hit)
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    m_nInsertTool = 0;
    if (!main || m_pDoc->GetSectionCount() == 0)
        return FALSE;
    // The box, with its top left corner at the point, moves with the mouse.
    const int side = std::max(ToDevice(CalloutBox, TRUE), MinimumTrackPixels);
    CWCalloutTracker tracker(CRect(point, CSize(side, std::max(ToDevice(CalloutBox, FALSE), MinimumTrackPixels))),
                             CRectTracker::solidLine);
    tracker.m_sizeMin = CSize(MinimumTrackPixels, MinimumTrackPixels);
    TrackTrackerHandle(this, &tracker, CRectTracker::hitMiddle, nullptr, point);
    if (tracker.m_bCancelled)
        return FALSE;
    CRect r = tracker.m_rect;
    r.NormalizeRect();
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    DeviceToDoc(left, top);
    DeviceToDoc(right, bottom);
    const int page = std::max(hit.nPage, 0);
    const int offset = GetPageOffset(page);
    const RECT box{left, top - offset, right, bottom - offset};
    PageFormat f = PageFormatOfPage(*m_pDoc, std::clamp(page, 0, std::max(m_nPageCount - 1, 0)));
    // The pointer, on the page: level with the box's middle.
    const int pointerX = box.left - CalloutPointerLeft < f.LeftMargin() ? box.left + CalloutPointerRight
                                                                         : box.left - CalloutPointerLeft;
    const int pointerY = (box.top + box.bottom) / 2;
    const int pages = m_nPageCount;
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    CFrame* frame = CreateFrameOnPage(*main, page, box);
    if (frame) {
        RecordNewFrame(*m_pDoc, *main, *frame);
        // The pointer is kept against the text area and the main text's paragraph level with it.
        const int v = pointerY - f.TopMargin();
        int anchor = 0;
        const int count = main->paragraphs.GetCount() - 1;
        for (int k = 0; k + 1 < count; ++k) {
            const int line = std::clamp<int>(main->paragraphs[k].firstLine, 0, std::max(0, main->lines.GetCount() - 1));
            if (main->lines.GetCount() && main->lines[line].top > v) {
                anchor = std::max(0, k - 1);
                break;
            }
        }
        int anchorTop = 0;
        if (main->lines.GetCount() && anchor < main->paragraphs.GetCount())
            anchorTop = main->lines[std::clamp<int>(main->paragraphs[anchor].firstLine, 0, main->lines.GetCount() - 1)].top;
        frame->hasCallout = 1;
        frame->calloutParagraph = anchor;
        frame->calloutDy = v - anchorTop;
        frame->calloutDx = pointerX - f.LeftMargin();
        frame->calloutAnchor = POINT{pointerX, pointerY};
        frame->UpdateRect(TRUE);
    }
    if (group)
        group->Close();
    if (!frame)
        return FALSE;
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    SetActiveTextBody(frame->contentBody);
    UpdateCaret(TRUE);
    return TRUE;
}

// ---- the current frame's tracker ----

CWLimitedTracker* CWView::GetFrameTracker(CFrame* frame)
{
    if (!frame || !frame->contentBody || frame->contentBody->kind != CTextBody::FrameBody || !m_pDoc)
        return nullptr;
    if (!frame->attachedObject)
        frame->CreateObjectTracker(SIZE{MinimumTrackPixels, MinimumTrackPixels});
    frame->UpdateAttachedObjectRect(-1, this);
    CWLimitedTracker* tracker = frame->attachedObject.get();
    if (tracker)
        tracker->m_nStyle = CRectTracker::hatchedBorder | CRectTracker::resizeOutside;
    return tracker;
}

CWRectTracker* CWView::GetCalloutAnchorTracker(CFrame* frame)
{
    if (!frame || !frame->hasCallout || !frame->anchorBody || !GetFrameTracker(frame))
        return nullptr;
    PageFormat* format = frame->GetPageFormat();
    if (!format || format->Width() <= 0 || format->Height() <= 0)
        return nullptr;
    frame->DrawCallout(nullptr, FALSE, nullptr);
    const int page = std::max(0, CFrame::FirstPage(frame->GetPageRange(TRUE)));
    const RECT d = GetPageDeviceRect(page);
    const POINT at{INT(d.left + LONGLONG(frame->calloutAnchor.x) * (d.right - d.left) / format->Width()),
                   INT(d.top + LONGLONG(frame->calloutAnchor.y) * (d.bottom - d.top) / format->Height())};
    const RECT box{at.x - AnchorBoxHalf, at.y - AnchorBoxHalf, at.x + AnchorBoxHalf, at.y + AnchorBoxHalf};
    frame->calloutTracker = std::make_unique<CWRectTracker>(&box, CRectTracker::solidLine | CRectTracker::resizeOutside);
    frame->calloutTracker->m_nHandleSize = 2 * AnchorBoxHalf;
    return frame->calloutTracker.get();
}

BOOL CWView::TrackCalloutAnchor(CFrame* frame, CPoint point)
{
    CWRectTracker* anchorTracker = GetCalloutAnchorTracker(frame);
    if (!anchorTracker || !m_pDoc || anchorTracker->HitTest(point) != CRectTracker::hitMiddle)
        return FALSE;
    CTextBody* a = frame->anchorBody;
    if (!a->firstFrame || a->paragraphs.GetCount() < 2 || a->lines.GetCount() < 1)
        return FALSE;
    CWRectTracker tracking(*frame->calloutTracker);
    CRect before = tracking.m_rect;
    before.NormalizeRect();
    if (!TrackTrackerHandle(this, &tracking, CRectTracker::hitMiddle, nullptr, point)) {
        InvalidateView();
        return TRUE;
    }
    CRect after = tracking.m_rect;
    after.NormalizeRect();
    const int dx = FromDevice(after.left - before.left, TRUE), dy = FromDevice(after.top - before.top, FALSE);
    if (dx == 0 && dy == 0)
        return TRUE;
    // Where the pointer goes, on the frame's page; the offsets are kept against the paragraph
    // level with it (the last one starting on the page at or above the point), as the callout
    // is drawn.
    frame->DrawCallout(nullptr, FALSE, nullptr);
    const POINT to{frame->calloutAnchor.x + dx, frame->calloutAnchor.y + dy};
    const int page = std::max(0, CFrame::FirstPage(frame->GetPageRange(TRUE)));
    RECT area{};
    a->firstFrame->GetPageRect(page, area, TRUE);
    auto chainTop = [&](int line) {
        const int chain = a->FindFrameIndexAt(a->lines[line].start);
        while (line > 0 && a->FindFrameIndexAt(a->lines[line - 1].start) == chain)
            --line;
        return a->lines[line].top;
    };
    auto firstLine = [&](int k) { return std::clamp<int>(a->paragraphs[k].firstLine, 0, a->lines.GetCount() - 1); };
    const int pageChain = a->FindFrameIndexAt(a->lines[firstLine(std::clamp<int>(frame->calloutParagraph, 0,
                                                                            a->paragraphs.GetCount() - 2))].start);
    int anchor = -1, anchorY = 0;
    for (int k = 0; k + 1 < a->paragraphs.GetCount(); ++k) {
        const int line = firstLine(k);
        const int chain = a->FindFrameIndexAt(a->lines[line].start);
        if (chain < pageChain)
            continue;
        if (chain > pageChain)
            break;
        const int y = area.top + a->lines[line].top - chainTop(line);
        if (anchor >= 0 && y > to.y)
            break;
        anchor = k;
        anchorY = y;
    }
    if (anchor < 0)
        return TRUE;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const CWOpMoveCalloutPointer::Place was{frame->calloutParagraph, frame->calloutDy, frame->calloutDx};
    frame->calloutParagraph = anchor;
    frame->calloutDy = to.y - anchorY;
    frame->calloutDx = to.x - area.left;
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
        auto* op = new CWOpMoveCalloutPointer(frame, m_pDoc, was, {anchor, frame->calloutDy, frame->calloutDx});
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    frame->UpdateCalloutRegion();
    frame->UpdateRect(TRUE);
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    InvalidateView();
    UpdateCaret(TRUE);
    return TRUE;
}

BOOL CWView::TrackFrames(CPoint point)
{
    CFrame* frame = GetCurrentFrame();
    if (TrackCalloutAnchor(frame, point))
        return TRUE;
    CWLimitedTracker* tracker = GetFrameTracker(frame);
    const bool armed = frame && frame == m_pArmedFrame;
    m_pArmedFrame = nullptr;
    if (!tracker || tracker->HitTestBox(point) != CWLimitedTracker::hitBorder) {
        if (armed)
            InvalidateView();
        return FALSE;
    }
    int handle = tracker->HitTest(point);
    if (handle < 0 || handle == CRectTracker::hitMiddle) {
        // The band: a first press arms it, a press on the armed band moves the frame.
        if (!armed) {
            m_pArmedFrame = frame;
            m_bCapture = FALSE;
            InvalidateView();
            return TRUE;
        }
        handle = CRectTracker::hitMiddle;
    }
    // A copy follows the mouse: painting during the loop puts the frame's own tracker back over
    // the frame.
    CWLimitedTracker tracking(*tracker);
    tracker = &tracking;
    CRect before = tracker->m_rect;
    before.NormalizeRect();
    if (!TrackTrackerHandle(this, tracker, handle, nullptr, point)) {
        if (handle == CRectTracker::hitMiddle)
            m_pArmedFrame = frame;
        InvalidateView();
        return TRUE;
    }
    CRect after = tracker->m_rect;
    after.NormalizeRect();
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const INT oldX = frame->x, oldY = frame->y, oldWidth = frame->width, oldHeight = frame->height;
    frame->SetTop(oldY + FromDevice(after.top - before.top, FALSE));
    frame->SetLeft(oldX + FromDevice(after.left - before.left, TRUE));
    frame->SetWidth(oldWidth + FromDevice(after.Width() - before.Width(), TRUE));
    frame->SetHeight(oldHeight + FromDevice(after.Height() - before.Height(), FALSE));
    frame->UpdateRect(FALSE);
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
        auto* op = new CWOpMoveResizeFrame(frame, m_pDoc, oldY - frame->y, oldX - frame->x, frame->height - oldHeight,
                                           frame->width - oldWidth);
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->LayoutAllBodies();
    if (handle == CRectTracker::hitMiddle)
        m_pArmedFrame = frame;
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
    return TRUE;
}

BOOL CWView::ShowFrameMenu(CPoint point)
{
    CFrame* frame = GetCurrentFrame();
    CWLimitedTracker* tracker = GetFrameTracker(frame);
    if (!tracker || tracker->HitTestBox(point) != CWLimitedTracker::hitBorder)
        return FALSE;
    // The handles resize; the menu belongs to the band between them.
    const int handle = tracker->HitTest(point);
    if (handle >= 0 && handle != CRectTracker::hitMiddle)
        return FALSE;
    m_bCapture = FALSE;
    m_bFrameMenuShown = TRUE;
    m_pMenuFrame = frame;
    HMENU loaded =
        ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(FrameMenuId), RT_MENU), MAKEINTRESOURCEW(FrameMenuId));
    HMENU popup = loaded ? ::GetSubMenu(loaded, 0) : nullptr;
    if (!popup) {
        if (loaded)
            ::DestroyMenu(loaded);
        return TRUE;
    }
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    auto* main = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    CXTPCommandBars* bars = main ? main->GetCommandBars() : nullptr;
    if (bars) {
        CFrameWnd* site = bars->GetSite();
        bars->SetSite(main);
        CMenu items;
        items.Attach(popup);
        CXTPCommandBars::TrackPopupMenu(&items, TPM_RIGHTBUTTON, screen.x, screen.y, main, nullptr, nullptr, bars);
        items.Detach();
        bars->SetSite(site);
    } else {
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, main ? main->m_hWnd : m_hWnd, nullptr);
    }
    ::DestroyMenu(loaded);
    return TRUE;
}

void CWView::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnRButtonDblClk(nFlags, point.x, point.y);
}

void CWView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_pTool && m_pTool->OnRButtonDown(nFlags, point.x, point.y) > 0)
        return;
    m_bFrameMenuShown = FALSE;
    m_pMenuFrame = nullptr;
    if (ShowFrameMenu(point))
        return;
    // A right press puts the caret where it is, so that the context menu is that place's: into a
    // table cell wherever the cell is pressed (the table's commands then), elsewhere in the text
    // the caret's body has. A press on the selection keeps it for the menu's commands.
    if (m_pDoc && m_pDoc->GetMainBody()) {
        CTextBody* outer = nullptr;
        if (TablePartAt(point, &outer))
            OnTableClick(point, nFlags, WM_RBUTTONDOWN);
        CWHitTest hit;
        HitAt(point, hit);
        CTextBody* active = GetCaretBody();
        CTextBody* target = hit.pBody;
        CTableItemCell* cell = nullptr;
        GFieldTable* cellPart = nullptr;
        const bool inCell = outer && target && target->kind == CTextBody::CellBody &&
                            FindCellOfBody(target, &cell, &cellPart) == outer;
        if (target && (inCell || target == active)) {
            const int pos = hit.GetPosition();
            // Selected cells stay selected when one of them is pressed.
            const auto& cells = inCell && cellPart && cellPart->m_pTable ? cellPart->m_pTable->m_selection
                                                                         : std::vector<CTableItem*>{};
            const bool onCells = cells.size() > 1 && std::find(cells.begin(), cells.end(), cell) != cells.end();
            const bool onSelection = onCells || (target == active && target->selStart != target->selEnd &&
                                                 hit.nKind == CWHitTest::HitInText &&
                                                 pos >= std::min(target->selStart, target->selEnd) &&
                                                 pos < std::max(target->selStart, target->selEnd));
            if (!onSelection) {
                if (target != active)
                    SetActiveTextBody(target, FALSE);
                MoveCaretTo(target, pos);
                UpdateCaret(TRUE);
            }
        }
        // The press's place in the text, for the context menu's commands.
        if (hit.pBody && hit.nKind == CWHitTest::HitInText) {
            if (!m_pInputPos)
                m_pInputPos = std::make_unique<CWHitTest>();
            *m_pInputPos = hit;
        }
    }
    CQVScrollView::OnRButtonDown(nFlags, point);
}

void CWView::OnCancel()
{
    // Esc ends the nearest thing in progress; with nothing else to end it leaves header or
    // footer editing, as the close command does.
    bool ended = false;
    if (m_pDoc && m_pDoc->currentItem && m_pDoc->currentItem->IsInPlaceActive()) {
        m_pDoc->currentItem->Close(OLECLOSE_SAVEIFDIRTY);
        ended = true;
    }
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (frame && frame->IsFullScreen() && (::GetKeyState(VK_SHIFT) & 0x8000)) {
        frame->SendMessage(WM_COMMAND, CmdFullScreen, 0);
        ended = true;
    }
    ended = EndFormatPainter() || ended;
    ended = ended || m_nInsertTool != 0 || (m_nFrameMode & FrameLinkMode) != 0;
    m_nInsertTool = 0;
    m_nFrameMode &= ~FrameLinkMode;
    m_pLinkFrame = nullptr;
    m_pArmedFrame = nullptr;
    auto* manager = frame ? dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager()) : nullptr;
    if (manager && dynamic_cast<CWFindReplaceBasePane*>(manager->getActivePane()) && ::GetFocus() != m_hWnd) {
        if (CWView* view = GetActiveWView())
            view->SetFocus();
        ended = true;
    }
    const CTextBody* active = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!ended && active && active->kind >= 1 && active->kind <= 6)
        OnCloseHeaderFooter();
}
