// Handing a body's accumulated redraw range and selection change to the document's views and
// embedded items.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>

namespace {

// Whether the page format of the section that holds this header or footer body shows it; the
// section without a slot for the body stands for the first one.
bool HeaderFooterShown(CTextBody& body)
{
    CWDocument* doc = body.document;
    if (!doc || doc->GetSectionCount() == 0)
        return true;
    int section = 0;
    for (int s = 0; s < doc->GetSectionCount(); ++s) {
        const auto& slots = doc->GetSection(s).headerFooter;
        if (std::find(slots.begin(), slots.end(), &body) != slots.end()) {
            section = s;
            break;
        }
    }
    PageFormat& f = doc->GetSection(section).Effective();
    return body.kind <= CTextBody::EvenHeader ? f.HeaderOn() != FALSE : f.FooterOn() != FALSE;
}

} // namespace

INT GRedraw::AddTextRange(int start, int end)
{
    if (!body)
        return this->end;
    const int a = body->FindLineAt(start);
    const int b = body->FindLineAt(start == end ? end : end - 1);
    // The range never ends before the line after a.
    const int newEnd = a == b + 1 ? b + 2 : b + 1;
    if (IsEmpty() || first < 0) {
        first = a;
        this->end = newEnd;
    } else {
        first = std::min<INT>(first, a);
        this->end = std::max<INT>(this->end, newEnd);
    }
    return this->end;
}

void GRedraw::AddLines(int end, int first)
{
    if (end == first)
        end = first + 1;
    if (IsEmpty() || this->first < 0) {
        this->first = first;
        this->end = end;
    } else {
        this->first = std::min<INT>(this->first, first);
        this->end = std::max<INT>(this->end, end);
    }
}

void CTextBody::UpdateLayout(BOOL force)
{
    // The clipboard document is never shown, and a document being read is refreshed once at the
    // end of the load.
    if (IsClipboardDocument(document) || (document && document->loadDepth > 0))
        return;
    if (kind >= FirstHeader && kind <= EvenFooter && !HeaderFooterShown(*this))
        return;
    if (kind == MainText)
        force = TRUE;
    if (force) {
        const bool nothingPending = (redraw.first < 0 || redraw.IsEmpty()) &&
                                    drawnSelStart == pendingSelStart && drawnSelEnd == pendingSelEnd &&
                                    caretToDraw == -1 && redrawPending == 0;
        // While the layout is locked a cell's refresh stops here too: walking every cell of
        // every table for each change made the load of a long document quadratic.
        if (document && document->layoutLock != 0)
            return;
        if (nothingPending) {
            // Cells keep their own redraw ranges: they are shown even while the text around
            // them needs no repaint.
            for (int k = 0; k < fields.GetCount(); ++k) {
                if (fields[k]->m_nKind != GField::Table)
                    continue;
                auto* piece = static_cast<GFieldTable*>(fields[k]);
                CTable* table = piece->m_pTable;
                if (!table)
                    continue;
                for (int r = std::max<int>(piece->m_nFirstRow, 0); r <= piece->GetLastShownRow(); ++r)
                    for (CTableItem* item : table->GetRow(r)->m_items) {
                        if (item->m_nKind != CTableItem::RealCell)
                            continue;
                        CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent();
                        if (CTextBody* cell = content ? content->GetBody() : nullptr)
                            cell->UpdateLayout(force);
                    }
            }
            return;
        }
    }
    if (redraw.first >= 0 && !redraw.IsEmpty()) {
        if (drawnSelStart != pendingSelStart || drawnSelEnd != pendingSelEnd) {
            drawnSelStart = pendingSelStart;
            drawnSelEnd = pendingSelEnd;
        }
        const int lastPos = std::max(GetTextLength() - 1, 0);
        drawnSelEnd = std::min(drawnSelEnd, lastPos);
        pendingSelEnd = std::min(pendingSelEnd, lastPos);
        redraw.end = std::min(redraw.end, std::max(lines.GetCount() - 1, 0));
    }
    if (document) {
        document->RedrawAllViews();
        if (document->viewRefreshHeld > 0)
            document->itemsUpdateWanted = 1;
        else
            document->UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
    }
    MarkRedrawDone(selStart, selEnd);
}
