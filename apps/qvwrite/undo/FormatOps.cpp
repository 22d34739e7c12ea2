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
