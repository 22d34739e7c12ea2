/*
 * Fetches the title from the document each time text is asked for and keeps it in m_strText, which
 * is also what gets stored. Loading fills the same string, but the next text request replaces it.
 */
#include "apps/qvwrite/fields/DocTitle.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Archive.h"

GDocTitle::GDocTitle(CTextBody* body, int pos) : GField(body, pos) { m_nKind = DocTitle; }

GDocTitle::GDocTitle(const GDocTitle& source) : GField(source), m_nStyle(source.m_nStyle) {}

GDocTitle::~GDocTitle() = default;

// The returned pointer refers to m_strText's buffer, so it holds only until that string changes,
// at the latest with the next call.
const char16_t* GDocTitle::GetText(int)
{
    const CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    m_strText = doc ? doc->GetTitle() : CString();
    return m_strText;
}

GField* GDocTitle::Clone() { return new GDocTitle(*this); }
GField* GDocTitle::Duplicate() const { return new GDocTitle(*this); }

void GDocTitle::Load(CArchive& ar)
{
    GField::Load(ar);
    ar >> m_nStyle >> m_strText;
}

void GDocTitle::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nStyle << m_strText;
}

void GDocTitle::LoadOld(CArchive& ar)
{
    GField::Load(ar);
    CStringA title;
    ar >> m_nStyle >> title;
    m_strText = CString(title);
}

// Characters missing from the code page do not survive this conversion.
void GDocTitle::StoreOld(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nStyle << CStringA(m_strText);
}
