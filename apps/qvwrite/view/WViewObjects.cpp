// Inline objects of the text under the mouse: a press selects the object (it keeps its tracker
// until another press or a typed character), a press on a handle resizes it and one inside
// drags it, each recorded as one undo step.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ViewStub.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/DeviceRects.h"
#include "apps/qvwrite/view/PictureRectItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MinimumObjectSide = 50; // 5 mm
constexpr int ObjectHandleSide = 15;  // 1.5 mm
constexpr int PictureTab = 38920, PictureTabBit = 2;
constexpr UINT PictureBar = 23178;

// The slot of an object's kind; -1 for kinds that are not selected as objects.
int SlotOf(const GField* object)
{
    if (!object)
        return -1;
    switch (object->m_nKind) {
    case GField::Image: return CWView::PictureSlot;
    case GField::PageFX: return CWView::PageEffectSlot;
    case GField::FieldMSG: return CWView::GraphicSlot;
    // Any other kind counts as an OLE object if its class derives from GOle, so the class decides
    // here and not the kind number.
    default: return dynamic_cast<const GOle*>(object) ? int(CWView::OleSlot) : -1;
    }
}

// Page effects have no undo record of their size yet: they are selected and dragged only.
bool Resizable(const GField* object) { return object != nullptr; }

// The picture last reported to the main window. It is one variable for all views and serves as a
// mark for comparison: the code here never reads through it.
GField* g_announcedPicture = nullptr;

} // namespace

GField* CWView::GetAnnouncedPictureForTesting() { return g_announcedPicture; }

GField* CWView::GetSelectedObject(ObjectSlot slot) const
{
    return m_pDoc ? m_pDoc->currentObjects[size_t(slot)] : nullptr;
}

// Selects an OLE object, or none when object is null, and closes a different item that is active
// in place unless keepActive is set. Calling it for the object that is already current does
// nothing, so its active item stays open.
void CWView::SetCurrentOleItem(GField* object, BOOL keepActive)
{
    if (!m_pDoc || GetSelectedObject(OleSlot) == object)
        return;
    SelectObjectSlot(OleSlot, object);
    if (keepActive)
        return;
    auto* ole = dynamic_cast<GOle*>(object);
    auto* active = dynamic_cast<COleClientItem*>(m_pDoc->GetInPlaceActiveItem(this));
    // With no new object, or one without an item, whatever is active gets closed. The close option
    // saves changed data first.
    if (active && (!ole || static_cast<COleClientItem*>(ole->GetItem()) != active))
        active->Close(OLECLOSE_SAVEIFDIRTY);
}
BOOL CWView::IsSelected(const CObject* pDocItem) const
{
    // The question is whether the item is active in place in this view, which is not the same as
    // standing in one of the object slots. The cast is needed because the lookup takes a non-const
    // view.
    return pDocItem && m_pDoc && pDocItem == m_pDoc->GetInPlaceActiveItem(const_cast<CWView*>(this));
}

void CWView::SelectPicture(GField* object) { SelectObjectSlot(PictureSlot, object); }
void CWView::SelectPageEffect(GField* object) { SelectObjectSlot(PageEffectSlot, object); }
void CWView::SelectGraphic(GField* object) { SelectObjectSlot(GraphicSlot, object); }

// All changes of the object slots go through here, so that the repaint and the picture
// announcement follow. Setting a slot to the object it already holds does neither.
void CWView::SelectObjectSlot(ObjectSlot slot, GField* object)
{
    if (!m_pDoc)
        return;
    auto& slots = m_pDoc->currentObjects;
    if (slots[size_t(slot)] == object)
        return;
    slots[size_t(slot)] = object;
    // Selecting a picture, page effect or graphic empties the OLE slot. Clearing one of those
    // slots with null leaves the OLE slot as it is.
    if (slot != OleSlot && object)
        slots[size_t(OleSlot)] = nullptr;
    // A null picture is announced too, because that is how the picture tab or bar goes away again.
    if (slot == PictureSlot)
        AnnouncePicture(object);
    InvalidateView();
}

void CWView::DeselectObjects()
{
    if (!m_pDoc)
        return;
    // Each slot is cleared through SelectObjectSlot and not directly, so that the loss of a
    // picture is announced.
    for (const ObjectSlot slot : {PictureSlot, PageEffectSlot, GraphicSlot, OleSlot})
        SelectObjectSlot(slot, nullptr);
}

// Returns an item standing for the selected picture, or null when the selection is no picture. The
// view owns this one item and reuses it: a later call can point it at another picture.
CQVOleRectItem* CWView::GetSelectedOleRectItem()
{
    CTextBody* body = m_pDoc ? GetCaretBody() : nullptr;
    if (!body)
        return nullptr;
    const bool objectSelected =
        std::any_of(m_pDoc->currentObjects.begin(), m_pDoc->currentObjects.end(), [](GField* f) { return f; });
    const int start = std::min(body->selStart, body->selEnd);
    const int length = std::abs(body->selEnd - body->selStart);
    // Without a selected object the text selection must cover exactly one character. With one, the
    // length is not tested: a click leaves the caret before the object, so start is already its
    // position.
    if (!objectSelected && length != 1)
        return nullptr;
    GField* object = start >= 0 && start < body->GetTextLength() - 3 && body->text[start] == 1
                         ? body->GetFieldAt(start)
                         : nullptr;
    if (!object || object->m_nKind != GField::Image)
        return nullptr;
    // The item is created on first use and kept for later calls.
    if (!m_pPictureItem)
        m_pPictureItem = std::make_unique<CWPictureRectItem>(this);
    m_pPictureItem->SetPicture(static_cast<GImage*>(object));
    return m_pPictureItem.get();
}

// Tells the main window that the selected picture changed, or that there is none. A repeated
// announcement stops at the first test, so the ribbon does not jump back to the picture tab while
// the same picture stays selected.
void CWView::AnnouncePicture(GField* picture)
{
    if (picture == g_announcedPicture)
        return;
    g_announcedPicture = picture;
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    if (!frame->IsRibbonStyle()) {
        // The picture bar follows the picture where the user left it floating or hidden.
        CXTPCommandBars* bars = frame->GetCommandBars();
        CXTPToolBar* bar = bars ? bars->GetToolBar(PictureBar) : nullptr;
        // A visible docked bar is left alone. A floating bar appears and disappears with the
        // picture, while a hidden docked one is shown for the first picture and then stays,
        // because it is now both docked and visible.
        if (bar && (bar->GetPosition() == xtpBarFloating || !bar->IsVisible()))
            bar->SetVisible(picture != nullptr);
        return;
    }
    // Only the picture's bit changes, and the other tabs keep theirs. With the table bit 1 also
    // set, the value goes from 1 to 3 and back to 1.
    if (picture)
        frame->m_nContextualTabs |= PictureTabBit;
    else
        frame->m_nContextualTabs &= ~PictureTabBit;
    frame->UpdateContextualTabs();
    if (picture)
        frame->SelectRibbonTab(PictureTab);
}

// Works out the contextual tabs afresh from this view's state: selected picture, caret in a table
// cell, selected drawing. Unlike AnnouncePicture it brings no tab to the front.
void CWView::ShowContextualTabs()
{
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    if (!frame || !frame->IsRibbonStyle() || !m_pDoc)
        return;
    constexpr int TableTabBit = 1;
    GField* picture = GetSelectedObject(PictureSlot);
    // Recording the picture here keeps a later AnnouncePicture for the same one from announcing it
    // again.
    g_announcedPicture = picture;
    int bits = picture ? PictureTabBit : 0;
    if (FindCellOfBody(GetCaretBody(), nullptr, nullptr))
        bits |= TableTabBit;
    if (m_pStub && m_pStub->HasSelectionRoot())
        bits |= STUB_qvo_view::DrawingTabBit;
    // The three bits decided here are replaced as a group, and any other bit in the member is
    // kept.
    frame->m_nContextualTabs =
        (frame->m_nContextualTabs & ~(TableTabBit | PictureTabBit | STUB_qvo_view::DrawingTabBit)) | bits;
    frame->UpdateContextualTabs();
}

// Fills the tracker for the object at pos and returns TRUE, or returns FALSE with the tracker
// untouched when no selectable object stands there. An object that is not selected still gets its
// rectangle, but no frame or handles.
BOOL CWView::SetupObjectTracker(CWLimitedTracker& tracker, CTextBody* body, int pos)
{
    GField* object = body && pos >= 0 && pos < body->GetTextLength() - 3 && body->text[pos] == 1 ? body->GetFieldAt(pos)
                                                                                                : nullptr;
    const int slot = SlotOf(object);
    if (slot < 0)
        return FALSE;
    CRect rect = GetInlineObjectDeviceRect(body, pos);
    rect.top -= 1;
    if (slot != OleSlot)
        rect.left -= 1;
    tracker.m_rect = rect;
    tracker.m_sizeMin = CSize(ToDevice(MinimumObjectSide, TRUE), ToDevice(MinimumObjectSide, FALSE));
    // The smaller of the two axes is used so that handles stay square, and at least one pixel so
    // that they do not vanish at a small zoom.
    tracker.m_nHandleSize = std::max(std::min(ToDevice(ObjectHandleSide, TRUE), ToDevice(ObjectHandleSide, FALSE)), 1);
    tracker.m_nStyle = 0;
    auto* ole = slot == OleSlot ? dynamic_cast<GOle*>(object) : nullptr;
    COleClientItem* item = ole ? static_cast<COleClientItem*>(ole->GetItem()) : nullptr;
    if (GetSelectedObject(ObjectSlot(slot)) == object) {
        // An embedded object's frame is solid, a linked one's dotted as the other kinds'.
        const bool solid = slot == OleSlot && !(item && item->GetType() == OT_LINK);
        // An OLE object without an item counts as embedded here and gets the solid frame.
        tracker.m_nStyle = solid ? CRectTracker::solidLine : CRectTracker::dottedLine;
        if (Resizable(object))
            tracker.m_nStyle |= CRectTracker::resizeInside;
    }
    // An object open in its server, or edited in place, is hatched over.
    if (item && (item->GetItemState() == COleClientItem::openState || item->GetItemState() == COleClientItem::activeUIState))
        tracker.m_nStyle |= CRectTracker::hatchInside;
    return TRUE;
}

// Trackers are not stored between paints: each one is built again from the object's present
// position, so it follows layout and zoom.
void CWView::PaintObjectTrackers(CDC* pDC)
{
    if (!m_pDoc)
        return;
    if (CWLimitedTracker* frameTracker = GetFrameTracker(GetCurrentFrame()))
        frameTracker->DrawDeviceUnits(pDC);
    if (CWRectTracker* anchorTracker = GetCalloutAnchorTracker(GetCurrentFrame()))
        anchorTracker->DrawDeviceUnits(pDC);
    for (GField* object : m_pDoc->currentObjects) {
        CTextBody* body = object ? object->m_pBody : nullptr;
        // An object whose body is missing or belongs to another document is passed over.
        if (!body || body->document != m_pDoc)
            continue;
        CWLimitedTracker tracker;
        if (SetupObjectTracker(tracker, body, object->m_nPos))
            tracker.DrawDeviceUnits(pDC);
    }
}

// Gives the object's box in device units. The position is added up in document units from the
// frame's origin, the line's origin in that frame and the width of the text before the object, and
// only then converted.
CRect CWView::GetInlineObjectDeviceRect(CTextBody* body, int pos)
{
    const int line = body->FindLineAt(pos);
    const bool main = body == m_pDoc->GetMainBody();
    // In the main text the frame index also serves as the page number. Other bodies use frame 0,
    // and their page comes from the cell's origin or is the current page.
    const int frame = main ? std::max(body->FindFrameIndexAt(pos), 0) : 0;
    int page = frame;
    if (!main && body->kind == CTextBody::CellBody)
        GetCellOrigin(body, &page);
    else if (!main)
        page = m_nCurPage;
    int ascent = 0;
    const SIZE extent = body->MeasureRange(pos, pos + 1, FALSE, &ascent, nullptr);
    const POINT origin = body->GetLineOriginInFrame(line, frame);
    const POINT frameOrigin = GetFrameOrigin(body, page);
    int left = frameOrigin.x + origin.x + body->MeasureRange(body->lines[line].start, pos, TRUE, nullptr, nullptr).cx;
    int top = frameOrigin.y + origin.y + body->lines[line].baseline - ascent;
    // The object stands on the baseline: its height is its ascent.
    int right = left + extent.cx, bottom = top + ascent;
    DocToDevice(left, top);
    DocToDevice(right, bottom);
    CRect rect(left, top, right, bottom);
    // CRect tests need left below right and top below bottom, so the converted corners are put in
    // that order.
    rect.NormalizeRect();
    return rect;
}

// Handles a mouse press near pos: selects the object hit, then drags or resizes it. FALSE means
// that no object was hit and the selection was not changed here, so the press is still free for
// other use.
BOOL CWView::TrackInlineObject(CTextBody* body, int pos, CPoint point)
{
    // The press may resolve to either edge of the object's placeholder.
    for (const int p : {pos, pos - 1}) {
        CWLimitedTracker probe;
        if (!SetupObjectTracker(probe, body, p))
            continue;
        GField* object = body->GetFieldAt(p);
        const int slot = SlotOf(object);
        // As the selected object would be: its handles count before it is selected.
        probe.m_nStyle = CRectTracker::solidLine | (Resizable(object) ? CRectTracker::resizeInside : 0);
        if (probe.HitTest(point) == CRectTracker::hitNothing)
            continue;
        // The selection must come before the second SetupObjectTracker, which gives frame and
        // handles only to an object standing in its slot.
        SelectObjectSlot(ObjectSlot(slot), object);
        CWLimitedTracker tracker;
        SetupObjectTracker(tracker, body, p);
        const int handle = tracker.HitTest(point);
        if (handle == CRectTracker::hitMiddle) {
            DragObject(body, p);
            return TRUE;
        }
        CRect start = tracker.m_rect;
        start.NormalizeRect();
        // When tracking reports no change the size is left alone, but the object stays selected
        // and the caret still moves to it.
        if (handle != CRectTracker::hitNothing && TrackTrackerHandle(this, &tracker, handle, nullptr, point)) {
            CRect r = tracker.m_rect;
            r.NormalizeRect();
            // The kind's limits: the paragraph's width less 10, the printable height of the page
            // (less 10 for a graphic).
            const int line = body->FindLineAt(p);
            const int paraWidth = body->GetLineWidth(line, body->FindParagraphAt(p));
            // The clamp keeps the index valid even when the current section is out of range.
            // Without any section the page height is 0, which switches off the height limit below.
            const int section = std::clamp(GetCurrentSection(), 0, std::max(m_pDoc->GetSectionCount() - 1, 0));
            const int pageHeight =
                m_pDoc->GetSectionCount() > 0 ? m_pDoc->GetSection(section).Effective().PrintableHeight() : 0;
            const bool graphic = object->m_nKind == GField::FieldMSG;
            // The object's own size changed by what the pointer added: its box's edges are
            // whole pixels, so a size read back from the box would drift by their rounding.
            int ascent = 0;
            const SIZE own = body->MeasureRange(p, p + 1, FALSE, &ascent, nullptr);
            // Only the difference between the two boxes is converted. An object 400 wide whose box
            // grew by 10 pixels, worth 26 units, becomes 426. The lower bound of 1 keeps a shrunk
            // object from reaching zero.
            int width = std::max(int(own.cx) + FromDevice(r.Width() - start.Width(), TRUE), 1);
            int height = std::max(ascent + FromDevice(r.Height() - start.Height(), FALSE), 1);
            // A paragraph 1700 wide allows 1690. At 10 or less the limit is skipped, since it
            // would leave no width at all.
            if (paraWidth > 10)
                width = std::min(width, paraWidth - 10);
            if (pageHeight > 10)
                height = std::min(height, pageHeight - (graphic ? 10 : 0));
            const int index = body->FindFieldIndexAt(p);
            // The resize step is created and pushed before the size changes, while the object
            // still has its old one. A step that Push refuses stays with this function and is
            // deleted here.
            if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
                auto* op = new CWOpResize(index, body, p);
                if (!m_pDoc->undoStack->Push(op))
                    delete op;
            }
            if (object->m_nKind == GField::Image) {
                static_cast<GImage*>(object)->SetSize(width, height);
            } else if (graphic) {
                static_cast<GFieldMSG*>(object)->SetSize(width, height);
            } else if (object->m_nKind == GField::PageFX) {
                // Its image is made again at the new size.
                auto* effect = static_cast<GPageFX*>(object);
                effect->SetSize(width, height);
                effect->m_fx.m_bRegenerate = 1;
            } else if (auto* ole = dynamic_cast<GOle*>(object)) {
                // The field's size and its item's rectangle are changed together, so that layout
                // and the embedded object agree. An object without an item just takes the new
                // size.
                ole->m_nWidth = width;
                ole->m_nHeight = height;
                if (CQVOleRectItem* item = ole->GetItem())
                    item->Move(CRect(0, 0, width, height));
            }
            m_pDoc->SetModifiedFlag(TRUE);
            // The object is laid out like a character, so its new size can move line breaks and
            // line heights in its paragraph.
            body->ReformatParagraphAt(p);
            InvalidateView();
        }
        // The caret is put before the object, which is where FieldAtCaret looks for it when an
        // edit command follows.
        MoveCaretTo(body, p);
        return TRUE;
    }
    return FALSE;
}
