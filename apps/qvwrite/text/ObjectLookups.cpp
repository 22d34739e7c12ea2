// Lookups of the inline objects that stand for tables, tables of contents, list labels and
// embedded items in a body's text.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/Field.h"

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

int CTextBody::FindFieldAtOrBefore(int pos) const { return UpperBoundField(pos) - 1; }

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
        if (k == GField::TOC)
            return nullptr;
        if (k == GField::TOCEntry)
            return fields[i];
    }
    return nullptr;
}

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

int CTextBody::CountOtherObjects() const { return fields.GetCount() - CountEmbeddedObjects(); }
