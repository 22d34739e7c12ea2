// Lookups of the inline objects that stand for tables, tables of contents, list labels and
// embedded items in a body's text.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

// The lookups rest on two things: character 1 in the text marks an inline object, and the fields
// array is ordered by position, so the bound searches give the index where a walk starts. They
// hand out pointers to objects the body keeps, and null or -1 when nothing matches. The position
// is tested before the text is read: with a length of 10, positions 0 to 6 pass.
GField* CTextBody::GetTableFieldAt(int pos) const
{
    if (pos < 0 || pos >= GetTextLength() - 3 || text[pos] != 1)
        return nullptr;
    GField* f = GetFieldAt(pos);
    return f && f->m_nKind == GField::Table ? f : nullptr;
}

GField* CTextBody::GetListFieldAt(int pos) const
{
    if (pos < 0 || pos >= GetTextLength() - 3 || text[pos] != 1)
        return nullptr;
    GField* f = GetFieldAt(pos);
    return f && f->m_nKind == GField::List ? f : nullptr;
}

// Gives -1 when no field lies at or before pos, so callers must test the index before using it.
int CTextBody::FindFieldAtOrBefore(int pos) const { return UpperBoundField(pos) - 1; }

CQVOleRectItem* CTextBody::GetFieldObjectAt(int pos) const
{
    // Pictures live in the drawing layer, so only embedded objects and field cells hold items.
    GField* f = pos >= 0 && pos < GetTextLength() - 3 && text[pos] == 1 ? GetFieldAt(pos) : nullptr;
    // The cast below relies on this test, as other kinds must not reach it.
    if (!f || (f->m_nKind != GField::Ole && f->m_nKind != GField::Cell))
        return nullptr;
    return static_cast<GOle*>(f)->GetItem();
}

// The walk starts below LowerBoundField, so a field at pos itself is not found.
GField* CTextBody::FindTocBefore(int pos) const
{
    for (int i = LowerBoundField(pos) - 1; i >= 0; --i)
        if (fields[i]->m_nKind == GField::TOC)
            return fields[i];
    return nullptr;
}

GField* CTextBody::FindTocEntryBefore(int pos) const
{
    for (int i = LowerBoundField(pos) - 1; i >= 0; --i) {
        const BYTE k = fields[i]->m_nKind;
        // A TOC met first means that no entry stands between it and pos; entries before that TOC
        // are not considered.
        if (k == GField::TOC)
            return nullptr;
        if (k == GField::TOCEntry)
            return fields[i];
    }
    return nullptr;
}

// Finds a tail only when no entry or TOC follows it before pos. With a TOC at 5, an entry at 6 and
// its tail at 20, pos 15 meets the entry first and gives null, while pos 30 gives the tail.
GField* CTextBody::FindTocEntryTailBefore(int pos) const
{
    for (int i = LowerBoundField(pos) - 1; i >= 0; --i) {
        const BYTE k = fields[i]->m_nKind;
        if (k == GField::TOC || k == GField::TOCEntry)
            return nullptr;
        if (k == GField::TOCEntryTail)
            return fields[i];
    }
    return nullptr;
}

GField* CTextBody::FindTocEntryAfter(int pos) const
{
    // UpperBoundField skips a field at pos itself, so passing an entry's own position finds the
    // next one.
    for (int i = UpperBoundField(pos); i < fields.GetCount(); ++i) {
        const BYTE k = fields[i]->m_nKind;
        if (k == GField::TOC)
            return nullptr;
        if (k == GField::TOCEntry)
            return fields[i];
    }
    return nullptr;
}

int CTextBody::CountEmbeddedObjects() const
{
    int n = 0;
    for (int i = 0; i < fields.GetCount(); ++i)
        n += fields[i]->m_nKind == GField::Ole;
    return n;
}

// Counts every field that is not Ole, tables and list labels included.
int CTextBody::CountOtherObjects() const { return fields.GetCount() - CountEmbeddedObjects(); }

CTableItemCell* CTextBody::FindTableCellByBody(const CTextBody* cellBody, GField** piece) const
{
    if (piece)
        *piece = nullptr;
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (fields[i]->m_nKind != GField::Table)
            continue;
        auto* field = static_cast<GFieldTable*>(fields[i]);
        CTable* table = field->m_pTable;
        // A table split over pages has several parts sharing one CTable. Its rows are searched
        // once, from the part that starts at row 0.
        if (!table || field->m_nFirstRow > 0)
            continue;
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (CTableItem* item : table->GetRow(r)->m_items) {
                if (item->m_nKind != CTableItem::RealCell)
                    continue;
                auto* cell = static_cast<CTableItemCell*>(item);
                if (!cell->GetContent() || cell->GetContent()->GetBody() != cellBody)
                    continue;
                if (piece) {
                    // Follows the parts to the one that shows row r: if the first ends at row 4
                    // and the next at row 9, row 7 steps once. The step count bounds the walk.
                    GFieldTable* part = field;
                    for (int steps = 0; part->m_pNextPart && part->GetLastShownRow() < r && steps < 100000; ++steps)
                        part = part->m_pNextPart;
                    *piece = part;
                }
                return cell;
            }
    }
    return nullptr;
}

// The result is an index into fields, not a text position; for a split table it is the first
// part's.
int CTextBody::FindTableFieldIndex(const CTable* table) const
{
    for (int i = 0; i < fields.GetCount(); ++i)
        if (fields[i]->m_nKind == GField::Table && static_cast<GFieldTable*>(fields[i])->m_pTable == table)
            return i;
    return -1;
}

void CTextBody::AppendTableField(CTable* table) { GFieldTable::AppendTo(this, table); }

// Lays out the tables from pos up to, but not including, limit, and returns where the first field
// at or past limit stands, or -1 if there is none. With fields at 3, 8 and 12 and a limit of 10,
// those at 3 and 8 are visited and 12 is returned.
int CTextBody::UpdateTableFieldsFrom(int pos, int limit)
{
    for (int k = LowerBoundField(std::max(pos, 0)); k < fields.GetCount(); ++k) {
        if (fields[k]->m_nPos >= limit)
            return fields[k]->m_nPos;
        if (fields[k]->m_nKind == GField::Table)
            static_cast<GFieldTable*>(fields[k])->UpdateLayout();
    }
    return -1;
}

// For a table this counts the rows from the part's first to the table's last, including rows that
// later parts show. A part starting at row 3 of 5 adds rows 3 and 4 to its repeated height. The
// line index is not checked here, so it must be valid.
int CTextBody::GetLineOrTableHeight(int line) const
{
    const int start = lines[line].start;
    if (GField* f = GetTableFieldAt(start)) {
        auto* table = static_cast<GFieldTable*>(f);
        // With the heading rows it repeats, and the rest of a row it goes on with.
        int height = table->GetRepeatedHeight();
        if (table->m_pTable)
            for (int r = table->m_nFirstRow; r < table->m_pTable->GetRowCount(); ++r)
                height += table->GetRowRest(r);
        return height;
    }
    return lines[line].height;
}
