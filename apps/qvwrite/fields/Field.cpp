#include "apps/qvwrite/fields/Field.h"

#include "platform/mfc/Archive.h"

GField::GField(CTextBody* body, int pos) : m_pBody(body) { SetPos(pos); }

GField::GField(const GField& source)
    : m_nPos(source.m_nPos), m_pBody(source.m_pBody), m_nKind(source.m_nKind), m_pOrigin(const_cast<GField*>(&source))
{
}

GField::~GField() = default;

void GField::SetPos(int pos)
{
    if (pos == m_nPos)
        return;
    const int previous = m_nPos;
    m_nPos = pos;
    OnPosChanged(previous);
}

void GField::OnPosChanged(int) {}
void GField::Release() { delete this; }
void GField::Load(CArchive& ar) { ar >> m_nPos; }
void GField::Store(CArchive& ar) { ar << m_nKind << m_nPos; }
void GField::LoadOld(CArchive& ar) { Load(ar); }
void GField::StoreOld(CArchive& ar) { Store(ar); }
const char16_t* GField::GetText(int) { return u""; }
void GField::Update() {}
GField* GField::Clone() { return this; }
BOOL GField::CanSplit() { return FALSE; }
BOOL GField::Split(int, BOOL) { return FALSE; }
void GField::Unsplit() {}
BOOL GField::IsTail() { return FALSE; }
GField* GField::GetHead() { return this; }

CString GField::GetString()
{
    const char16_t* text = GetText(0);
    return CString(text ? text : u"");
}

BOOL GField::IsStoredKind(BYTE kind, BOOL old)
{
    switch (kind) {
    case Ole: case DateTime: case PageNum: case List: case DocTitle: case Image: case FootNote: case Caption:
    case Cell: case CellTail:
        return TRUE;
    case TOC: case TOCEntry: case TOCEntryTail: case IndexEntry: case Anchor:
        return !old;
    default:
        return FALSE;
    }
}
int GField::GetListStyle() const { return -1; }
void GField::RemapListStyle(const std::vector<int>&) {}
GField* GField::Duplicate() const { return new GField(*this); }
