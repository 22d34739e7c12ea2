// Inline objects of the text under the mouse: a press on a handle of a picture, an embedded
// object or a graphic resizes it, recorded as one undo step.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <algorithm>

namespace {

bool Resizable(const GField* object)
{
    return object && (object->m_nKind == GField::Image || object->m_nKind == GField::FieldMSG ||
                      dynamic_cast<const GOle*>(object) != nullptr);
}

} // namespace

CRect CWView::GetInlineObjectDeviceRect(CTextBody* body, int pos)
{
    const int line = body->FindLineAt(pos);
    const bool main = body == m_pDoc->GetMainBody();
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
    rect.NormalizeRect();
    return rect;
}

BOOL CWView::TrackInlineObject(CTextBody* body, int pos, CPoint point)
{
    // The press may resolve to either edge of the object's placeholder.
    for (const int p : {pos, pos - 1}) {
        if (p < 0 || p >= body->GetTextLength() - 3 || body->text[p] != 1)
            continue;
        GField* object = body->GetFieldAt(p);
        if (!Resizable(object))
            continue;
        CWLimitedTracker tracker(GetInlineObjectDeviceRect(body, p), CRectTracker::solidLine | CRectTracker::resizeOutside);
        const int handle = tracker.HitTest(point);
        if (handle == CRectTracker::hitNothing || handle == CRectTracker::hitMiddle)
            continue;
        if (TrackTrackerHandle(this, &tracker, handle, nullptr, point)) {
            CRect r = tracker.m_rect;
            r.NormalizeRect();
            // The kind's limits: the paragraph's width less 10, the printable height of the page
            // (less 10 for a graphic).
            const int line = body->FindLineAt(p);
            const int paraWidth = body->GetLineWidth(line, body->FindParagraphAt(p));
            const int section = std::clamp(GetCurrentSection(), 0, std::max(m_pDoc->GetSectionCount() - 1, 0));
            const int pageHeight =
                m_pDoc->GetSectionCount() > 0 ? m_pDoc->GetSection(section).Effective().PrintableHeight() : 0;
            const bool graphic = object->m_nKind == GField::FieldMSG;
            int width = std::max(FromDevice(r.Width(), TRUE), 1);
            int height = std::max(FromDevice(r.Height(), FALSE), 1);
            if (paraWidth > 10)
                width = std::min(width, paraWidth - 10);
            if (pageHeight > 10)
                height = std::min(height, pageHeight - (graphic ? 10 : 0));
            const int index = body->FindFieldIndexAt(p);
            if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
                auto* op = new CWOpResize(index, body, p);
                if (!m_pDoc->undoStack->Push(op))
                    delete op;
            }
            if (object->m_nKind == GField::Image) {
                static_cast<GImage*>(object)->SetSize(width, height);
            } else if (graphic) {
                static_cast<GFieldMSG*>(object)->SetSize(width, height);
            } else if (auto* ole = dynamic_cast<GOle*>(object)) {
                ole->m_nWidth = width;
                ole->m_nHeight = height;
                if (CQVOleRectItem* item = ole->GetItem())
                    item->Move(CRect(0, 0, width, height));
            }
            m_pDoc->SetModifiedFlag(TRUE);
            body->ReformatParagraphAt(p);
        }
        MoveCaretTo(body, p);
        return TRUE;
    }
    return FALSE;
}
