// Copying a body's content into another body, also of another document: the text, its objects,
// its formats carried into the target's style tables, its borders and shading. One mail-merge
// record is such a copy of the template's main text with the merge fields filled from the
// current record; pasting is a copy of the source's selection.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/undo/TableOps.h"
#include "apps/qvwrite/undo/TextOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IdsPasteUndo = 14829;
// The merge's text goes in by stretches of at most this many characters.
constexpr size_t kFlushAfter = 250;
constexpr int kCellTextCapacity = 999;

bool g_mergeInProgress = false;
// Set while a pasted table is copied, so that the copy starts no table paste of its own.
bool g_tablePaste = false;

// The table cell whose text body is text; null for any other body.
CTableItemCell* CellOfText(const CTextBody& text)
{
    CTextBody* anchor = text.kind == CTextBody::CellBody && text.firstFrame ? text.firstFrame->anchorBody : nullptr;
    return anchor ? anchor->FindTableCellByBody(&text) : nullptr;
}

// Source style-table indices to the target document's: entries found or added once per copy. In
// one document every index maps to itself.
class StyleMaps {
public:
    StyleMaps(CWDocument* target, CWDocument* source) : m_target(target), m_source(source) {}
    bool Same() const { return !m_target || !m_source || m_target == m_source; }

    SHORT Font(int i)
    {
        if (Same())
            return SHORT(i);
        return Cached(m_font, i, [&] {
            if (i < 0 || i >= int(m_source->fontStyles.size()))
                return m_target->FindOrAddFontStyle(m_source->FontStyleAt(i));
            return m_target->AddFontStyle(m_source->fontStyles[size_t(i)], TRUE);
        });
    }
    SHORT Para(int i)
    {
        if (Same())
            return SHORT(i);
        return Cached(m_para, i, [&] {
            if (i < 0 || i >= int(m_source->paraStyles.size()))
                return m_target->FindOrAddParaStyle(m_source->ParaStyleAt(i));
            return m_target->AddParaStyle(m_source->paraStyles[size_t(i)], TRUE);
        });
    }
    SHORT Named(int i)
    {
        if (Same())
            return SHORT(i);
        return Cached(m_named, i, [&] {
            NamedStyleEntry e = m_source->NamedStyleAt(i);
            e.font = Font(e.font);
            e.para = e.para >= 0 ? Para(e.para) : -1;
            const int at = m_target->AddNamedStyle(e, TRUE);
            m_target->styleListChanged = 1;
            return at;
        });
    }
    INT List(int i)
    {
        if (Same() || i < 0 || i >= int(m_source->listStyles.size()))
            return Same() ? i : -1;
        return Cached(m_list, i, [&] { return m_target->AddListStyle(m_source->listStyles[size_t(i)], TRUE); });
    }
    // Every entry of the source's tables (the merge carries the whole template's styles).
    void CarryAll()
    {
        if (Same())
            return;
        for (int i = 0; i < int(m_source->fontStyles.size()); ++i)
            Font(i);
        for (int i = 0; i < int(m_source->paraStyles.size()); ++i)
            Para(i);
        for (int i = 0; i < int(m_source->namedStyles.size()); ++i)
            Named(i);
    }

private:
    template <class Make>
    static SHORT Cached(std::map<int, int>& cache, int i, Make make)
    {
        auto it = cache.find(i);
        if (it == cache.end())
            it = cache.emplace(i, make()).first;
        return SHORT(it->second);
    }
    CWDocument* m_target;
    CWDocument* m_source;
    std::map<int, int> m_font, m_para, m_named, m_list;
};

// The cells' texts of a table copied into another document take entries of that document.
void MapTableStyles(CTable& table, StyleMaps& maps)
{
    if (maps.Same())
        return;
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (CTableItem* item : table.GetRow(r)->m_items) {
            if (item->m_nKind != CTableItem::RealCell)
                continue;
            CTableCellContent* content = item->GetCell()->GetContent();
            CTextBody* cell = content ? content->GetBody() : nullptr;
            if (!cell)
                continue;
            for (int k = 0; k < cell->charRuns.GetCount(); ++k) {
                CharRun& run = cell->charRuns[k];
                run.style = run.named ? maps.Named(run.style) : maps.Font(run.style);
            }
            for (int k = 0; k < cell->paragraphs.GetCount(); ++k) {
                ParaRecord& para = cell->paragraphs[k];
                para.style = para.named ? maps.Named(para.style) : maps.Para(para.style);
            }
            cell->MarkAllForLayout();
        }
}

// A table pasted into a cell's text goes into the cell's own table from that cell on (as rows
// or over cells), recorded as one change of that whole table, so that undo gives back the very
// rows it had. False, with nothing changed, when the cell is not found in its table.
bool MergeIntoCellTable(CTextBody& cellText, CTable& pasted, StyleMaps& maps)
{
    CTableItemCell* cell = CellOfText(cellText);
    CTextBody* outer = cell ? cellText.firstFrame->anchorBody : nullptr;
    CTable* table = cell && cell->m_pRow ? cell->m_pRow->m_pTable : nullptr;
    const int index = outer && table ? outer->FindTableFieldIndex(table) : -1;
    const POINT at = index >= 0 ? table->FindItem(cell) : POINT{-1, -1};
    CWDocument* doc = outer ? outer->document : nullptr;
    if (!doc || at.y < 0)
        return false;
    MapTableStyles(pasted, maps);
    table->AddRef();
    if (doc->recordUndo && doc->undoStack) {
        // The live table keeps copies of its rows from here on, which the paste changes.
        auto* op = new CWTableModify(outer, index, table, IdsPasteUndo, CWTableModify::WholeTable, -1, -1);
        if (!doc->undoStack->Push(op))
            delete op;
        table->m_pBlockFirstRow = table->m_pBlockLastRow = nullptr;
    }
    const INT recording = doc->recordUndo;
    doc->recordUndo = 0;
    CTableItem* target = at.y < table->GetRowCount() && at.x < int(table->GetRow(at.y)->m_items.size())
                             ? table->GetRow(at.y)->m_items[size_t(at.x)]
                             : nullptr;
    // The paste goes at the cell, whatever else of the table was selected.
    if (target)
        table->m_selection = {target};
    CTable::PasteTable(target, table, &pasted);
    doc->recordUndo = recording;
    // Laid out once the paste has lowered its load depth again.
    outer->MarkAllForLayout();
    table->Release();
    return true;
}

// The table's cells and its line in outer, laid out again.
void RelayoutCellTable(CTextBody* outer, CTable* table)
{
    const int index = outer ? outer->FindTableFieldIndex(table) : -1;
    if (index < 0)
        return;
    auto* head = static_cast<GFieldTable*>(outer->fields[index]);
    head->ReformatCells();
    outer->ReformatRange(head->m_nPos, head->m_nPos + 1, TRUE, FALSE, TRUE);
}

// The one table the range holds and nothing else (its first part, any continuations); null
// otherwise.
GFieldTable* SoleTableOf(const CTextBody& body, int start, int end)
{
    GField* f = start < end && body.text[start] == 1 ? body.GetFieldAt(start) : nullptr;
    auto* first = f && f->m_nKind == GField::Table ? static_cast<GFieldTable*>(f) : nullptr;
    if (!first || first->m_nFirstRow != 0 || !first->m_pTable)
        return nullptr;
    for (int i = start + 1; i < end; ++i) {
        GField* part = body.text[i] == 1 ? body.GetFieldAt(i) : nullptr;
        if (!part || part->m_nKind != GField::Table || static_cast<GFieldTable*>(part)->m_pTable != first->m_pTable)
            return nullptr;
    }
    return first;
}

struct MergeField {
    int pos;
    GField* source;
};

// The copy of one range: where each source character landed (-1 when left out).
struct Transfer {
    CTextBody& target;
    const CTextBody& source;
    int start, end, at;
    StyleMaps& maps;
    bool merge;
    // Pasting into a table cell's text: a table copy has no place there.
    bool intoCell = false;
    std::vector<int> placed;
    // The objects this copy inserted.
    std::vector<GField*> copies;
    std::vector<MergeField> fields;
    std::u16string buffer;
    int bufferFrom = 0;
    // The clipboard document keeps what it is given as it stands: its copies are not
    // refreshed and borders and shading go in as they are (set here, not by the callers).
    bool intoClipboard = IsClipboardDocument(target.document);
    // The last table of contents copied: the entries after it join it.
    GFieldTOC* lastToc = nullptr;

    void Flush()
    {
        if (buffer.empty())
            return;
        const int before = target.GetTextLength();
        target.InsertText(at, buffer, nullptr, FALSE);
        // The engine may add characters a break needs; the source's map to the first ones.
        for (size_t k = 0; k < buffer.size(); ++k)
            placed[size_t(bufferFrom - start) + k] = at + int(k);
        at += target.GetTextLength() - before;
        buffer.clear();
    }

    GField* CopyObject(GField* f)
    {
        switch (f->m_nKind) {
        case GField::Table: {
            auto* part = static_cast<GFieldTable*>(f);
            // A table goes whole through its first part; its continuations are left out.
            if (intoCell || part->m_nFirstRow != 0 || !part->m_pTable)
                return nullptr;
            auto* table = new GFieldTable(*part, &target);
            table->m_nLastRow = -1;
            MapTableStyles(*table->m_pTable, maps);
            return table;
        }
        case GField::List: {
            GField* copy = f->Duplicate();
            if (auto* list = dynamic_cast<GList*>(copy))
                list->m_nListStyle = maps.List(static_cast<const GList*>(f)->m_nListStyle);
            return copy;
        }
        case GField::Cell:
            return merge ? nullptr : f->Duplicate();
        case GField::Image: {
            // Made for the target, so that a copy in the clipboard document shares the picture.
            auto* image = new GImage(*static_cast<GImage*>(f), &target);
            // Its picture object takes the palette's first colour, as a new picture's does.
            if (!intoClipboard)
                image->TakePaletteColour();
            return image;
        }
        case GField::Ole:
        case GField::DateTime:
        case GField::PageNum:
        case GField::DocTitle:
        case GField::FootNote:
        case GField::Caption:
        case GField::PageFX:
        case GField::FieldMSG:
            return f->Duplicate();
        // Contents and index objects are pasted, not merged (a record drops them).
        case GField::TOC: {
            if (merge)
                return nullptr;
            auto* toc = new GFieldTOC(*static_cast<const GFieldTOC*>(f), &target);
            lastToc = toc;
            return toc;
        }
        case GField::TOCEntry: {
            if (merge)
                return nullptr;
            // It joins the contents pasted before it and points at where it is pasted.
            auto* entry = new GFieldTOCEntry(*static_cast<const GFieldTOCEntry*>(f), lastToc, &target);
            entry->m_nTarget = at;
            return entry;
        }
        case GField::IndexEntry:
            return merge ? nullptr : new GFieldIndexEntry(*static_cast<const GFieldIndexEntry*>(f), &target);
        default:
            return nullptr;
        }
    }

    // A drawing object's anchor: a copy of its object in the target document's drawing
    // context, inserted by the anchor itself; false when nothing was copied.
    bool CopyAnchor(GField* f)
    {
        CWDocument* doc = target.document;
        auto* source = dynamic_cast<GFieldAnchor*>(f);
        if (merge || !doc || !source)
            return false;
        GFieldAnchor* copy = GFieldAnchor::IMPL::clone_with_object(*source, doc->context);
        if (!copy)
            return false;
        if (!copy->impl->insert_copy(&target, at, doc->context)) {
            delete copy;
            return false;
        }
        copies.push_back(copy);
        return true;
    }

    // A copy shows what it shows in its new place (numbers, dates, notes on their pages);
    // the contents objects regenerate with their whole table of contents.
    void Refresh(GField* copy)
    {
        if (!merge && target.document)
            target.document->LayoutHeadersFooters(0);
        if (intoClipboard || (!merge && copy->m_nKind >= GField::TOC && copy->m_nKind <= GField::TOCEntryTail))
            return;
        copy->Update();
    }

    void SectionBreakCopied(int sourcePos)
    {
        CWDocument* d = target.document;
        CWDocument* s = source.document;
        if (!d || !s || target.kind != CTextBody::MainText || source.kind != CTextBody::MainText)
            return;
        const int ds = d->FindSectionAt(at);
        const int ss = s->FindSectionAt(sourcePos + 1);
        if (ds < 0 || ss < 0 || ds >= d->GetSectionCount() || ss >= s->GetSectionCount())
            return;
        SectionRecord& to = d->GetSection(ds);
        const SectionRecord& from = s->GetSection(ss);
        to.format = from.format;
        to.labelFormat = from.labelFormat;
        to.alternative = from.alternative;
        // The header and footer stand where the source section has them.
        d->SetHeaderFooterMargins(s->GetHeaderOffset(ss), s->GetFooterOffset(ss), ds, FALSE, FALSE);
        PageFormat f = to.format;
        const RECT margins{f.LeftMargin(), f.TopMargin(), f.RightEdge(), f.BottomEdge()};
        d->SetSectionPageSetup(ds, margins, SIZE{f.Width(), f.Height()}, FALSE, FALSE);
    }

    void CopyText()
    {
        placed.assign(size_t(std::max(end - start, 0)), -1);
        for (int i = start; i < end; ++i) {
            const char16_t c = source.text[i];
            if (c == 1) {
                Flush();
                GField* f = source.GetFieldAt(i);
                if (!f)
                    continue;
                if (merge && f->m_nKind == GField::Cell) {
                    // A stand-in the record's value replaces.
                    fields.push_back({at, f});
                    const int before = target.GetTextLength();
                    target.InsertText(at, std::u16string_view(u"_", 1), nullptr, FALSE);
                    placed[size_t(i - start)] = at;
                    at += target.GetTextLength() - before;
                    continue;
                }
                if (f->m_nKind == GField::Anchor && CopyAnchor(f)) {
                    if (target.document)
                        target.document->LayoutHeadersFooters(0);
                    placed[size_t(i - start)] = at;
                    ++at;
                } else if (GField* copy = f->m_nKind == GField::Anchor ? nullptr : CopyObject(f)) {
                    copy->m_nPos = at;
                    copy->m_pBody = &target;
                    target.InsertField(copy, FALSE);
                    if (copy->m_nKind == GField::Table)
                        static_cast<GFieldTable*>(copy)->ReformatCells();
                    Refresh(copy);
                    copies.push_back(copy);
                    placed[size_t(i - start)] = at;
                    ++at;
                } else if (!merge && !(f->m_nKind == GField::Table && static_cast<GFieldTable*>(f)->m_nFirstRow > 0 &&
                                       !intoCell)) {
                    // A pasted object that is not copied leaves a space (a table's continuation
                    // goes with its first part).
                    const int before = target.GetTextLength();
                    target.InsertText(at, std::u16string_view(u" ", 1), nullptr, FALSE);
                    placed[size_t(i - start)] = at;
                    at += target.GetTextLength() - before;
                }
                continue;
            }
            if (c == 8 || c == 12 || c == 13) {
                Flush();
                const int before = target.GetTextLength();
                target.InsertChar(at, c, FALSE);
                placed[size_t(i - start)] = at;
                at += target.GetTextLength() - before;
                if (c == 8)
                    SectionBreakCopied(i);
                continue;
            }
            if (buffer.empty())
                bufferFrom = i;
            buffer += c;
            if (buffer.size() >= kFlushAfter)
                Flush();
        }
        Flush();
    }

    // Runs of the source over the range, pointed at the mapped entries.
    void CopyCharFormats()
    {
        for (int i = start; i < end;) {
            const int run = source.FindCharRunAt(i);
            const int runEnd = std::min<int>(end, source.charRuns[run + 1].start);
            const CharRun& r = source.charRuns[run];
            const SHORT style = r.named ? maps.Named(r.style) : maps.Font(r.style);
            for (int k = i; k < runEnd;) {
                if (placed[size_t(k - start)] < 0) {
                    ++k;
                    continue;
                }
                int m = k + 1;
                while (m < runEnd && placed[size_t(m - start)] == placed[size_t(k - start)] + (m - k))
                    ++m;
                target.PointRunsAt(placed[size_t(k - start)], placed[size_t(k - start)] + (m - k), style, r.named);
                k = m;
            }
            i = std::max(runEnd, i + 1);
        }
    }

    // The paragraphs of the range get the mapped references; the first one only when
    // takeFirst.
    void CopyParaFormats(bool takeFirst)
    {
        const int firstPara = source.FindParagraphAt(start);
        for (int para = firstPara; para < source.paragraphs.GetCount() - 1; ++para) {
            const int paraStart = source.ParagraphStart(para);
            if (paraStart >= end)
                break;
            if (para == firstPara && !takeFirst)
                continue;
            int first = -1;
            for (int k = std::max(paraStart, start); k < std::min(source.ParagraphStart(para + 1), end) && first < 0; ++k)
                first = placed[size_t(k - start)];
            if (first < 0)
                continue;
            const ParaRecord& r = source.paragraphs[para];
            const int tp = target.FindParagraphAt(first);
            target.paragraphs[tp].style = r.named ? maps.Named(r.style) : maps.Para(r.style);
            target.paragraphs[tp].named = r.named;
        }
    }

    int Place(int pos) const
    {
        for (int k = std::clamp(pos, start, end); k < end; ++k)
            if (placed[size_t(k - start)] >= 0)
                return placed[size_t(k - start)];
        return at;
    }

    // A pasted caption names the copy of its object when that was pasted with it; an object
    // that stays behind in another body is named by none.
    void RepointCaptions()
    {
        for (GField* copy : copies) {
            auto* caption = copy->m_nKind == GField::Caption ? dynamic_cast<GCaption*>(copy) : nullptr;
            if (!caption || !caption->m_pObject)
                continue;
            GField* named = nullptr;
            for (GField* other : copies)
                if (other->m_pOrigin == caption->m_pObject)
                    named = other;
            for (int i = 0; !named && i < target.fields.GetCount(); ++i)
                if (target.fields[i] == caption->m_pObject)
                    named = caption->m_pObject;
            caption->m_pObject = named;
        }
    }

    void CopyBordersAndShading()
    {
        const int selStart = target.selStart, selEnd = target.selEnd, caret = target.caretPos;
        for (int g = 0; g < source.borderGroups.GetCount(); ++g) {
            const BorderGroup& b = source.borderGroups[g];
            const int s = std::max<int>(b.start, start), e = std::min<int>(b.end, end);
            if (s >= e)
                continue;
            if (intoClipboard) {
                BorderGroup copy = b;
                copy.start = Place(s);
                copy.end = std::max(Place(s), Place(e - 1) + 1);
                target.borderGroups.Append(copy);
                continue;
            }
            INT lines[12];
            std::copy_n(b.left, 3, lines);
            std::copy_n(b.right, 3, lines + 3);
            std::copy_n(b.top, 3, lines + 6);
            std::copy_n(b.bottom, 3, lines + 9);
            target.SetParaBorder(Place(s), 32 + b.sides, lines, b.distance, std::max(Place(s), Place(e - 1) + 1), TRUE);
        }
        for (int g = 0; g < source.shadeGroups.GetCount(); ++g) {
            const ShadeGroup& h = source.shadeGroups[g];
            const int s = std::max<int>(h.start, start), e = std::min<int>(h.end, end);
            if (s >= e || h.density == 0)
                continue;
            if (intoClipboard) {
                ShadeGroup copy = h;
                copy.start = Place(s);
                copy.end = std::max(Place(s), Place(e - 1) + 1);
                target.shadeGroups.Append(copy);
                continue;
            }
            const INT words[4] = {INT(h.colour1), INT(h.colour2), h.density, h.pattern};
            target.SetSelection(Place(s), std::max(Place(s), Place(e - 1) + 1));
            target.SetParaShading(-1, -1, words, FALSE);
        }
        target.SetSelection(selStart, selEnd);
        target.caretPos = caret;
    }
};

// The display's information context in tenths of a millimetre, with no justification: where a
// value ends among the tab stops does not depend on the printer. Null (the body's own context
// then) when the display has none.
struct DisplayContext {
    DisplayContext() : dc(CreateICW(u"DISPLAY", nullptr, nullptr, nullptr))
    {
        if (!dc)
            return;
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 254, 254, nullptr);
        SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
        SetTextJustification(dc, 0, 0);
    }
    ~DisplayContext()
    {
        if (dc)
            DeleteDC(dc);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;
    HDC dc;
};

std::u16string ValueTextOf(GField* field)
{
    auto* cell = dynamic_cast<GCell*>(field);
    auto* item = cell ? dynamic_cast<CQVCell*>(cell->GetItem()) : nullptr;
    CCCell* engine = item ? item->GetCCCell() : nullptr;
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    if (!engine || !manager || !manager->ctx())
        return {};
    char16_t buffer[kCellTextCapacity] = {};
    const int n = engine->GetValueText(*manager->ctx(), buffer, kCellTextCapacity);
    return std::u16string(buffer, size_t(std::clamp(n, 0, kCellTextCapacity - 1)));
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The index of the last of the paragraph's stops at or before x (0 when none), searched from
// index from upward.
int StopIndexAt(const TabStops& stops, int x, int from)
{
    int lo = std::max(from, 0), hi = TabStops::Count - 1, found = lo;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (stops[mid].pos <= x) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return stops[found].pos <= x ? found : from;
}

} // namespace

BOOL CTextBody::IsMergeInProgress() { return g_mergeInProgress ? TRUE : FALSE; }

void CTextBody::MergeRecord(CTextBody& source)
{
    if (!document || !source.document)
        return;
    ClearSelection();
    g_mergeInProgress = true;
    const int n = source.GetTextLength() - 3;
    StyleMaps maps(document, source.document);
    maps.CarryAll();
    for (int i = 0; i < source.fields.GetCount(); ++i)
        if (GField* f = source.fields[i]; f && f->m_nKind == GField::List)
            maps.List(f->GetListStyle());

    Transfer copy{*this, source, 0, std::max(n, 0), std::clamp<int>(caretPos, 0, GetTextLength() - 3), maps, true, false, {}, {}, {}, {}, 0};
    copy.CopyText();
    copy.CopyCharFormats();
    copy.CopyParaFormats(true);
    copy.CopyBordersAndShading();

    // The merge fields: each stand-in becomes the record's value, or goes with its blanks.
    {
        CQVDoc::CCalcEngine current(source.document);
        const DisplayContext display;
        const bool closeBlanks = CWOptions::Get().m_bCloseBlanks != 0;
        int c = 0;
        for (const MergeField& field : copy.fields) {
            const std::u16string value = ValueTextOf(field.source);
            const int l = c + field.pos;
            if (l < 0 || l >= GetTextLength() - 3)
                continue;
            DeleteCharAt(l);
            if (!value.empty()) {
                const int m = int(value.size());
                InsertText(l, value, nullptr, FALSE);
                c += m - 1;
                // The text after a tab stays in its column: tabs the value reaches past go.
                const int para = FindParagraphAt(l);
                if (l + m < GetTextLength() - 3 && text[l + m] == u'\t' && FindParagraphAt(l + m - 1) == para) {
                    const int from = ParagraphStart(para);
                    const TabStops& stops = GetParaStyle(para).m_tabs;
                    const int x0 = l > from ? MeasureRange(from, l, TRUE, nullptr, display.dc).cx : 0;
                    const int x1 = MeasureRange(from, l + m, TRUE, nullptr, display.dc).cx;
                    const int i0 = StopIndexAt(stops, x0, 0);
                    const int d = StopIndexAt(stops, x1, i0) - i0;
                    int tabs = 0;
                    while (tabs < d && l + m + tabs < GetTextLength() - 3 && text[l + m + tabs] == u'\t')
                        ++tabs;
                    if (tabs > 0) {
                        DeleteRange(l + m, l + m + tabs, FALSE);
                        c -= tabs;
                    }
                }
                continue;
            }
            c -= 1;
            if (!closeBlanks)
                continue;
            int after = l;
            while (after < GetTextLength() - 3 && IsBlank(text[after]))
                ++after;
            if (after > l) {
                DeleteRange(l, after, FALSE);
                c -= after - l;
            }
            if (l >= GetTextLength() - 3 || text[l] != 13)
                continue;
            int q = l - 1;
            while (q >= 0 && IsBlank(text[q]))
                --q;
            if (q >= 0 && text[q] != 13 && text[q] != 12 && text[q] != 8)
                continue;
            // The emptied paragraph: its blanks and its mark.
            DeleteRange(q + 1, l + 1, FALSE);
            c -= l + 1 - (q + 1);
        }
    }
    SetCaret(std::clamp(copy.at + 0, 0, GetTextLength() - 3));
    MarkAllForLayout();
    g_mergeInProgress = false;
}

void CTextBody::PasteFromBody(CTextBody& source, BOOL table)
{
    // A body's own selection is not pasted into itself: deleting the target's selection would
    // take the source's with it.
    if (!document || &source == this)
        return;
    CWOpBigUndo* group = document->recordUndo && document->undoStack ? CWOpBigUndo::Open(document, IdsPasteUndo, true)
                                                                        : nullptr;
    document->LockLayout(0);
    ++document->loadDepth;
    const int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    const int from = std::min(s, caretPos);
    if (s < e)
        DeleteRange(s, e, FALSE);
    pasteSpaceCount = 0;
    caretPos = selStart = selEnd = std::clamp(from, 0, GetTextLength() - 3);
    CTableItemCell* targetCell = CellOfText(*this);
    const bool intoCell = targetCell != nullptr;
    // Captured before a merge, which may leave this body with the rows the undo step keeps.
    CTextBody* outer = intoCell ? firstFrame->anchorBody : nullptr;
    CTable* cellTable = intoCell && targetCell->m_pRow ? targetCell->m_pRow->m_pTable : nullptr;
    bool merged = false;
    // The pasted paragraphs: lines they brought that were never broken are laid out once the
    // paste is in (a line never broken draws nothing).
    int laidFrom = -1, laidTo = -1;
    // Only a body already laid out: one never laid out is laid out whole later.
    const LineRecord& caretLine = lines[FindLineAt(caretPos)];
    const bool laidOut = caretLine.segments && caretLine.segments->GetCount() > 0 && (*caretLine.segments)[0].end != -1;
    auto finish = [&] {
        --document->loadDepth;
        bool unbroken = false;
        if (laidOut && laidFrom >= 0 && laidFrom < laidTo && !IsClipboardDocument(document))
            for (int l = FindLineAt(laidFrom), last = FindLineAt(laidTo); !unbroken && l <= last && l < lines.GetCount() - 1; ++l)
                unbroken = lines[l].segments && lines[l].segments->GetCount() > 0 && (*lines[l].segments)[0].end == -1;
        if (unbroken)
            ReformatRange(laidFrom, laidTo, FALSE, FALSE, TRUE);
        if (merged)
            RelayoutCellTable(outer, cellTable);
        document->LockLayout(1);
        if (group)
            group->Close();
        // Filling the clipboard document or reading it changes no document the user keeps.
        if (CWDocument* clipboard = GetClipboardDocument())
            clipboard->SetModifiedFlag(FALSE);
    };
    // Exactly one table pasted into a cell joins the cell's table and ends the paste.
    auto mergeCopy = [&](CTable* copy) {
        StyleMaps maps(document, source.document);
        merged = MergeIntoCellTable(*this, *copy, maps);
        copy->Release();
        finish();
    };

    // The selected cells of a cell's table go as a table of their own.
    if (CTableItemCell* cell = table && !g_tablePaste ? CellOfText(source) : nullptr) {
        CTable* whole = cell->m_pRow ? cell->m_pRow->m_pTable : nullptr;
        g_tablePaste = true;
        --document->loadDepth;
        // The copy's cells are new: filling them is no step of the paste (a merged copy is
        // freed at once).
        const INT recording = document->recordUndo;
        document->recordUndo = 0;
        CTable* copy = whole ? whole->CopySelection(intoCell ? outer : this) : nullptr;
        document->recordUndo = recording;
        ++document->loadDepth;
        g_tablePaste = false;
        if (copy && intoCell) {
            mergeCopy(copy);
            return;
        }
        if (copy) {
            StyleMaps maps(document, source.document);
            MapTableStyles(*copy, maps);
            auto* part = new GFieldTable(this, selStart, copy, 0);
            InsertField(part, FALSE);
            part->ReformatCells();
            copy->Release();
            selEnd = selStart + 1;
            MarkAllForLayout();
            finish();
            return;
        }
    }

    int a = std::min(source.selStart, source.selEnd), b = std::max(source.selStart, source.selEnd);
    a = std::clamp(a, 0, source.GetTextLength() - 3);
    b = std::clamp(b, a, source.GetTextLength() - 3);
    const bool smart = CWOptions::Get().m_nSmartCutPaste != 0;
    if (smart) {
        while (a < b && source.text[a] == u' ')
            ++a;
        while (b > a && source.text[b - 1] == u' ')
            --b;
    }
    if (GFieldTable* sole = intoCell ? SoleTableOf(source, a, b) : nullptr) {
        const INT recording = document->recordUndo;
        document->recordUndo = 0;
        CTable* copy = sole->m_pTable->Clone(outer);
        document->recordUndo = recording;
        mergeCopy(copy);
        return;
    }
    if (a < b) {
        StyleMaps maps(document, source.document);
        int at = caretPos;
        const int targetPara = FindParagraphAt(at);
        // The last paragraph's end is the text's (its mark is a terminator).
        const bool emptyParagraph =
            std::min(ParagraphStart(targetPara + 1) - 1, GetTextLength() - 3) <= ParagraphStart(targetPara);
        // A list at the range's start: its paragraph here takes the list, and the text goes in
        // after the label.
        if (GField* label = source.text[a] == 1 ? source.GetFieldAt(a) : nullptr; label && label->m_nKind == GField::List) {
            const int paraStart = ParagraphStart(targetPara);
            const int before = GetTextLength();
            caretPos = selStart = selEnd = paraStart;
            std::array<INT, 9> values;
            values.fill(-1);
            ApplyListStyle(maps.List(label->GetListStyle()), static_cast<GList*>(label)->m_nLevel, values, TRUE, TRUE);
            at += GetTextLength() - before;
            if (at == paraStart && GetListFieldAt(paraStart))
                ++at;
            ++a;
        }
        Transfer copy{*this, source, a, b, at, maps, false, intoCell, {}, {}, {}, {}, 0};
        copy.CopyText();
        copy.RepointCaptions();
        copy.CopyCharFormats();
        // The paragraph at the paste start keeps its format when the clipboard document's text
        // lands in the middle of a paragraph of another one with a sound format.
        const ParaRecord& held = paragraphs[targetPara];
        const int heldCount = int(held.named ? document->namedStyles.size() : document->paraStyles.size());
        const bool takeFirst = !IsClipboardDocument(source.document) || IsClipboardDocument(document) ||
                               emptyParagraph || held.style < 0 || held.style >= heldCount;
        copy.CopyParaFormats(takeFirst);
        copy.CopyBordersAndShading();
        int end = copy.at;
        if (smart && at < end) {
            // One space between the pasted words and the words they now touch.
            const auto blank = [](char16_t c) { return c == u' ' || c <= 13; };
            if (at > 0 && !blank(text[at]) && !blank(text[at - 1]) && IsWordCharAt(at)) {
                InsertText(at, std::u16string_view(u" ", 1), nullptr, FALSE);
                ++end;
                ++pasteSpaceCount;
            }
            if (end < GetTextLength() - 3 && !std::iswpunct(wint_t(text[end])) && !blank(text[end]) &&
                !blank(text[end - 1]) && IsWordCharAt(end - 1)) {
                InsertText(end, std::u16string_view(u" ", 1), nullptr, FALSE);
                ++end;
                ++pasteSpaceCount;
            }
        }
        if (end < GetTextLength() - 3 && text[end] == 1 && GetListFieldAt(end))
            ++end;
        SetSelection(end, end);
        SetCaret(end);
        laidFrom = at;
        laidTo = end;
    }
    finish();
}

void CTextBody::AppendBody(CTextBody& other)
{
    const int caret = caretPos, s = selStart, e = selEnd;
    const int otherCaret = other.caretPos, otherStart = other.selStart, otherEnd = other.selEnd;
    // The appended text starts a paragraph of its own; that paragraph end goes with the paste
    // into one step, so that undo leaves no trace of the append.
    CWOpBigUndo* group = nullptr;
    const int end = GetTextLength() - 3;
    if (end > 0 && text[end - 1] != 13) {
        if (Recording()) {
            group = CWOpBigUndo::Open(document, IdsPasteUndo, true);
            auto* op = new CWOpInsertText(this, end, u"\r");
            if (!document->undoStack || !document->undoStack->Push(op))
                delete op;
        }
        InsertChar(end, 13, FALSE);
    }
    other.selStart = 0;
    other.selEnd = other.caretPos = other.GetTextLength() - 3;
    caretPos = selStart = selEnd = GetTextLength() - 3;
    PasteFromBody(other, FALSE);
    caretPos = caret;
    selStart = s;
    selEnd = e;
    other.caretPos = otherCaret;
    other.selStart = otherStart;
    other.selEnd = otherEnd;
    if (group)
        group->Close();
}

void CTextBody::AppendTextWithFormats(CTextBody& other)
{
    for (int i = 0; i < GetTextLength() - 3; ++i) {
        const char16_t c = text[i];
        if (c == 0 || c == 1 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13)
            continue;
        const int at = other.GetTextLength() - 3;
        other.InsertText(at, std::u16string_view(&c, 1), nullptr, FALSE);
        other.ApplyFontStyle(at, at + 1, GetFontStyleAt(i));
    }
}
