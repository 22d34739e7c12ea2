#include "apps/qvwrite/fields/FootNote.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"

GFootNote::GFootNote(CTextBody* body, int pos, int style) : GField(body, pos), m_nNumStyle(style), m_strMark(u"1")
{
    m_nKind = FootNote;
    if (style >= 0)
        CreateNoteBody();
}

GFootNote::GFootNote(const GFootNote& source, CTextBody* body, int pos)
    : GField(source), m_nNumStyle(source.m_nNumStyle), m_bRestartEachPage(source.m_bRestartEachPage),
      m_nFixedNumber(source.m_nFixedNumber), m_nNumber(source.m_nNumber), m_strMark(source.m_strMark)
{
    m_pBody = body;
    if (pos != -1)
        m_nPos = pos;
    if (m_nNumStyle < 0)
        return;
    CreateNoteBody();
    CTextBody* from = source.GetNoteBody();
    if (m_pNoteBody && from) {
        // The note's text after its inner mark.
        const int end = from->GetTextLength() - 3;
        if (end > 1)
            m_pNoteBody->InsertText(1, from->GetTextRange(1, end), nullptr, FALSE);
    }
}

GFootNote::~GFootNote() = default;

void GFootNote::CreateNoteBody()
{
    if (GetNoteBody() || !m_pBody || !m_pBody->document)
        return;
    CWDocument* doc = m_pBody->document;
    m_pNoteBody = new CTextBody(doc, CTextBody::FootnoteBody);
    doc->bodies.push_back(m_pNoteBody);
    const INT recording = doc->recordUndo;
    doc->recordUndo = 0;
    auto* inner = new GFootNote(m_pNoteBody, 0, -1);
    inner->m_strMark = m_strMark;
    inner->m_nNumber = m_nNumber;
    m_pNoteBody->InsertField(inner, FALSE);
    doc->recordUndo = recording;
}

CTextBody* GFootNote::GetNoteBody() const
{
    if (!m_pNoteBody && m_nNoteIndex >= 0 && m_pBody && m_pBody->document) {
        // Only a footnote body other than the reference's own can hold the note.
        CWDocument* doc = m_pBody->document;
        if (m_nNoteIndex < doc->GetBodyCount()) {
            CTextBody* b = doc->GetBody(m_nNoteIndex);
            if (b && b != m_pBody && b->kind == CTextBody::FootnoteBody)
                m_pNoteBody = b;
        }
        m_nNoteIndex = -1;
    }
    return m_pNoteBody;
}

int GFootNote::PageOf() const { return m_pBody ? m_pBody->FindFrameIndexAt(m_nPos) : 0; }

void GFootNote::Update()
{
    m_bNew = 0;
    if (m_nNumStyle < 0)
        return;
    int number = m_nFixedNumber;
    if (!number) {
        number = 1;
        const int page = m_bRestartEachPage ? PageOf() : 0;
        for (int i = m_pBody ? m_pBody->LowerBoundField(m_nPos) - 1 : -1; i >= 0; --i) {
            GField* f = m_pBody->fields[i];
            if (f == this || f->m_nKind != FootNote)
                continue;
            const auto* other = static_cast<const GFootNote*>(f);
            if (other->m_nNumStyle < 0)
                continue;
            const bool counts = m_bRestartEachPage ? other->PageOf() == page : other->m_nNumStyle == m_nNumStyle;
            if (!counts)
                continue;
            number = other->m_nNumStyle == m_nNumStyle ? int(UINT(other->m_nNumber) + 1u) : 1;
            break;
        }
    }
    if (number == m_nNumber && m_nNumStyle == m_nLastStyle && m_bRestartEachPage == m_bLastRestart)
        return;
    m_nNumber = number;
    m_nLastStyle = m_nNumStyle;
    m_bLastRestart = m_bRestartEachPage;
    m_strMark = CString(fieldnum::NumberText(m_nNumStyle, number));
    if (m_pBody) {
        const int line = m_pBody->FindLineAt(m_nPos);
        m_pBody->AddRedrawLines(line + 1, line);
    }
    if (CTextBody* note = GetNoteBody())
        for (int i = 0; i < note->fields.GetCount(); ++i)
            if (GField* f = note->fields[i]; f->m_nKind == FootNote && static_cast<GFootNote*>(f)->m_nNumStyle < 0) {
                auto* inner = static_cast<GFootNote*>(f);
                inner->m_nNumber = number;
                inner->m_strMark = m_strMark;
                const int line = note->FindLineAt(inner->m_nPos);
                note->AddRedrawLines(line + 1, line);
                break;
            }
}

const char16_t* GFootNote::GetText(int)
{
    Update();
    return m_strMark;
}

GField* GFootNote::Clone() { return new GFootNote(*this, m_pBody, -1); }
GField* GFootNote::Duplicate() const { return new GFootNote(*this, m_pBody, -1); }

void GFootNote::LoadTail(CArchive& ar, BOOL old)
{
    GField::Load(ar);
    ar >> m_nNumStyle;
    if (old) {
        CStringA mark;
        ar >> mark;
        m_strMark = CString(mark);
    } else {
        ar >> m_strMark;
    }
    INT index = -1;
    ar >> m_bRestartEachPage >> m_nFixedNumber >> m_nNumber >> index;
    m_pNoteBody = nullptr;
    m_nNoteIndex = index >= 0 ? index : -1;
    m_nLastStyle = m_nNumStyle;
    m_bLastRestart = m_bRestartEachPage;
    m_bNew = 0;
}

void GFootNote::StoreTail(CArchive& ar, BOOL old)
{
    GField::Store(ar);
    ar << m_nNumStyle;
    if (old)
        ar << CStringA(m_strMark);
    else
        ar << m_strMark;
    INT index = -1;
    if (CTextBody* note = GetNoteBody(); note && m_pBody && m_pBody->document)
        for (int i = 0; i < m_pBody->document->GetBodyCount(); ++i)
            if (m_pBody->document->GetBody(i) == note) {
                index = i;
                break;
            }
    ar << m_bRestartEachPage << m_nFixedNumber << m_nNumber << index;
}

void GFootNote::Load(CArchive& ar) { LoadTail(ar, FALSE); }
void GFootNote::Store(CArchive& ar) { StoreTail(ar, FALSE); }
void GFootNote::LoadOld(CArchive& ar) { LoadTail(ar, TRUE); }
void GFootNote::StoreOld(CArchive& ar) { StoreTail(ar, TRUE); }
