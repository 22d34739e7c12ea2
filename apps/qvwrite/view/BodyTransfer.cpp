#include "apps/qvwrite/view/BodyTransfer.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Points the runs and paragraphs of target (a copy of source's text) at entries of target's
// document that hold what source's references resolve to.
void ResolveStylesInto(CTextBody& target, const CTextBody& source)
{
    CWDocument* doc = target.document;
    if (!doc || doc == source.document)
        return;
    const int runs = std::min(target.charRuns.GetCount(), source.charRuns.GetCount());
    for (int i = 0; i < runs; ++i) {
        const GFontStyle format = source.ResolveFontStyle(source.charRuns[i].style, source.charRuns[i].named);
        target.charRuns[i].style = SHORT(doc->FindOrAddFontStyle(format));
        target.charRuns[i].named = 0;
    }
    const int paras = std::min(target.paragraphs.GetCount(), source.paragraphs.GetCount());
    for (int i = 0; i < paras; ++i) {
        const GParaStyle format = source.ResolveParaStyle(source.paragraphs[i].style, source.paragraphs[i].named);
        target.paragraphs[i].style = SHORT(doc->FindOrAddParaStyle(format));
        target.paragraphs[i].named = 0;
    }
}

// The cells' texts of a cloned table keep the source document's references: each cell body
// takes entries of its own document.
void ResolveTableStyles(CTable& copy, CTable& source)
{
    for (int r = 0; r < std::min(copy.GetRowCount(), source.GetRowCount()); ++r) {
        const auto& to = copy.GetRow(r)->m_items;
        const auto& from = source.GetRow(r)->m_items;
        for (size_t c = 0; c < std::min(to.size(), from.size()); ++c) {
            if (to[c]->m_nKind != CTableItem::RealCell || from[c]->m_nKind != CTableItem::RealCell)
                continue;
            CTableCellContent* a = to[c]->GetCell()->GetContent();
            CTableCellContent* b = from[c]->GetCell()->GetContent();
            if (a && b && a->GetBody() && b->GetBody())
                ResolveStylesInto(*a->GetBody(), *b->GetBody());
        }
    }
}

} // namespace

int CopyBodyRange(CTextBody& target, int at, const CTextBody& source, int start, int end)
{
    start = std::clamp(start, 0, source.GetTextLength() - 3);
    end = std::clamp(end, start, source.GetTextLength() - 3);
    at = std::clamp(at, 0, target.GetTextLength() - 3);
    // Where each source character landed in the target (-1: left out).
    std::vector<int> placed(size_t(end - start), -1);
    int p = start;
    while (p < end) {
        if (source.text[p] != 1) {
            int q = p;
            while (q < end && source.text[q] != 1)
                ++q;
            const std::u16string piece = source.GetTextRange(p, q);
            const int before = target.GetTextLength();
            target.InsertText(at, piece, nullptr, FALSE);
            // The engine may add characters a break needs; the source's map to the first ones.
            for (int i = p; i < q; ++i)
                placed[size_t(i - start)] = at + (i - p);
            at += target.GetTextLength() - before;
            p = q;
            continue;
        }
        GField* f = source.GetFieldAt(p);
        GField* copy = nullptr;
        if (f && f->m_nKind == GField::Table) {
            auto* part = static_cast<GFieldTable*>(f);
            if (part->m_nFirstRow == 0 && part->m_pTable) {
                auto* table = new GFieldTable(*part, &target);
                table->m_nLastRow = -1;
                ResolveTableStyles(*table->m_pTable, *part->m_pTable);
                copy = table;
            }
        } else if (f) {
            copy = f->Duplicate();
        }
        if (copy) {
            copy->m_nPos = at;
            target.InsertField(copy, FALSE);
            if (copy->m_nKind == GField::Table)
                static_cast<GFieldTable*>(copy)->ReformatCells();
            placed[size_t(p - start)] = at;
            ++at;
        }
        ++p;
    }
    if (target.document) {
        // Character formats, run by run of the source: the same references within a document,
        // resolved entries across documents.
        const bool same = target.document == source.document;
        for (int i = start; i < end;) {
            const int run = source.FindCharRunAt(i);
            const int runEnd = std::min<int>(end, source.charRuns[run + 1].start);
            const CharRun& r = source.charRuns[run];
            const SHORT style = same ? r.style : SHORT(target.document->FindOrAddFontStyle(source.ResolveFontStyle(r.style, r.named)));
            const BYTE named = same ? r.named : BYTE(0);
            for (int k = i; k < runEnd;) {
                if (placed[size_t(k - start)] < 0) {
                    ++k;
                    continue;
                }
                int m = k + 1;
                while (m < runEnd && placed[size_t(m - start)] == placed[size_t(k - start)] + (m - k))
                    ++m;
                target.PointRunsAt(placed[size_t(k - start)], placed[size_t(k - start)] + (m - k), style, named);
                k = m;
            }
            i = std::max(runEnd, i + 1);
        }
    }
    // Paragraph formats of the paragraphs the range ends (the last one's only when it ends).
    for (int para = source.FindParagraphAt(start); para < source.paragraphs.GetCount() - 1; ++para) {
        const int paraStart = std::max(source.ParagraphStart(para), start);
        if (paraStart >= end)
            break;
        const int paraEnd = std::min(source.ParagraphStart(para + 1), end);
        int from = -1, to = -1;
        for (int k = paraStart; k < paraEnd; ++k)
            if (placed[size_t(k - start)] >= 0) {
                from = from < 0 ? placed[size_t(k - start)] : from;
                to = placed[size_t(k - start)] + 1;
            }
        if (from < 0)
            continue;
        GParaStyle format = source.ResolveParaStyle(source.paragraphs[para].style, source.paragraphs[para].named);
        target.SetParaFormat(from, to, format);
    }
    return at;
}
