#include "apps/qvwrite/undo/FormatOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOpSetFontStyle, CWOperationItem)

CWOpSetFontStyle::CWOpSetFontStyle(CTextBody* b, int s, int e, const GFontStyle* format) : body(b), start(s), end(e)
{
    if (format)
        newFormat = *format;
    if (end == start)
        end = start + 1;
    for (int a = start; b && a < end;) {
        const int r = b->FindCharRunAt(a);
        const int c = r + 1 < b->charRuns.GetCount() ? b->charRuns[r + 1].start : end;
        pieceStarts.push_back(a);
        pieceEnds.push_back(std::min(end, c));
        oldFormats.push_back(b->GetRunFontStyle(r));
        if (c <= a)
            break;
        a = c;
    }
}

int CWOpSetFontStyle::Undo()
{
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    if (!pieceStarts.empty())
        body->SetCaret(pieceStarts.front());
    for (size_t i = 0; i < pieceStarts.size(); ++i)
        body->ApplyFontStyle(pieceStarts[i], pieceEnds[i], oldFormats[i]);
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpSetFontStyle::Redo()
{
    body->SetCaret(start);
    body->ApplyFontStyle(start, end, newFormat);
    return 1;
}

CString CWOpSetFontStyle::GetDescription()
{
    CString s;
    s.LoadString(14869);
    return s;
}

void CWOpSetFontStyle::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

IMPLEMENT_DYNAMIC(CWOpSetParaStyle, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpSetParaIndent, CWOperationItem)

CWOpSetParaStyle::CWOpSetParaStyle(CTextBody* b, int s, int e, const GParaStyle* format) : body(b), start(s), end(e)
{
    if (format)
        newFormat = *format;
    if (end == start)
        end = start + 1;
    int first = 0, last = 0;
    b->ParagraphsOf(start, end, first, last);
    for (int p = first; p <= last; ++p) {
        pieceStarts.push_back(b->ParagraphStart(p));
        pieceEnds.push_back(b->ParagraphStart(p + 1));
        oldFormats.push_back(b->GetParaStyle(p));
    }
}

int CWOpSetParaStyle::Undo()
{
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    if (!pieceStarts.empty())
        body->SetCaret(pieceStarts.front());
    for (size_t i = 0; i < pieceStarts.size(); ++i)
        body->SetParaFormat(pieceStarts[i], pieceEnds[i], oldFormats[i]);
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpSetParaStyle::Redo()
{
    body->SetCaret(start);
    GParaStyle f = newFormat;
    body->SetParaFormat(start, end, f);
    return 1;
}

CString CWOpSetParaStyle::GetDescription()
{
    CString s;
    s.LoadString(14876);
    return s;
}

void CWOpSetParaStyle::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

CWOpSetParaIndent::CWOpSetParaIndent(int w, CTextBody* b, int s, int e, int v) : which(w), body(b), start(s), end(e), value(v)
{
    int first = 0, last = 0;
    b->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last; ++p) {
        const GParaStyle& f = b->GetParaStyle(p);
        oldValues.push_back(w == 0 ? f.m_nLeftIndent.value : w == 1 ? f.m_nRightIndent.value : f.m_nFirstIndent.value);
    }
}

void CWOpSetParaIndent::Set(int s, int e, int v)
{
    if (which == 0)
        body->SetParaLeftIndent(s, e, v);
    else if (which == 1)
        body->SetParaRightIndent(s, e, v);
    else
        body->SetParaFirstLineIndent(s, e, v);
}

int CWOpSetParaIndent::Undo()
{
    body->SetCaret(start);
    int first = 0, last = 0;
    body->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last && size_t(p - first) < oldValues.size(); ++p)
        Set(body->ParagraphStart(p), body->ParagraphStart(p + 1), oldValues[size_t(p - first)]);
    return 1;
}

int CWOpSetParaIndent::Redo()
{
    body->SetCaret(start);
    Set(start, end, value);
    return 1;
}

CString CWOpSetParaIndent::GetDescription()
{
    CString s;
    s.LoadString(which == 0 ? 14874 : which == 1 ? 14875 : 14873);
    return s;
}

void CWOpSetParaIndent::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}
