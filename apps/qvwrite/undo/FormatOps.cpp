#include "apps/qvwrite/undo/FormatOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <cstring>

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

IMPLEMENT_DYNAMIC(CWOpSetBorder, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpSetShade, CWOperationItem)

namespace {

std::array<INT, 16> Words(const BorderGroup& g)
{
    std::array<INT, 16> w{};
    std::memcpy(w.data(), &g, sizeof g);
    return w;
}

BorderGroup FromWords(const std::array<INT, 16>& w)
{
    BorderGroup g{};
    std::memcpy(&g, w.data(), sizeof g);
    return g;
}

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

CWOpSetBorder::CWOpSetBorder(CTextBody* b, int s, int e, int mask, const INT* spec, int dist)
    : body(b), start(s), end(e), sideMask(mask), spacing(dist)
{
    if (spec) {
        std::copy_n(spec, 12, sides);
        hasSides = 1;
    }
    int first = 0, last = 0;
    b->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last; ++p) {
        BOOL firstLine = FALSE;
        const int g = b->FindBorderGroupOfLine(b->paragraphs[p].firstLine, firstLine);
        if (g < 0) {
            BorderGroup blank{};
            blank.start = b->ParagraphStart(p);
            blank.end = b->ParagraphStart(p + 1) - 1;
            for (INT* side : {blank.top, blank.bottom, blank.left, blank.right})
                side[2] = 9;
            oldGroups.push_back(Words(blank));
            continue;
        }
        const BorderGroup& group = b->borderGroups[g];
        if (!oldGroups.empty()) {
            const BorderGroup prev = FromWords(oldGroups.back());
            if (prev.start == group.start && prev.end == group.end && prev.sides == group.sides)
                continue;
        }
        oldGroups.push_back(Words(group));
    }
}

int CWOpSetBorder::Undo()
{
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    body->SetCaret(start);
    for (const auto& w : oldGroups) {
        const BorderGroup g = FromWords(w);
        // Sides are handed over as left, right, top, bottom.
        INT spec[12];
        std::copy_n(g.left, 3, spec);
        std::copy_n(g.right, 3, spec + 3);
        std::copy_n(g.top, 3, spec + 6);
        std::copy_n(g.bottom, 3, spec + 9);
        body->SetParaBorder(g.start, g.sides ? g.sides + 32 : 0, spec, g.distance, g.end, FALSE);
    }
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpSetBorder::Redo()
{
    body->SetCaret(start);
    body->SetParaBorder(start, sideMask + (sideMask ? 32 : 0), hasSides ? sides : nullptr, spacing, end, FALSE);
    return 1;
}

CString CWOpSetBorder::GetDescription() { return Load(14866); }

void CWOpSetBorder::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

CWOpSetShade::CWOpSetShade(CTextBody* b, int s, int e, const INT* w) : body(b), start(s), end(e)
{
    if (w)
        std::copy_n(w, 4, words);
    int first = 0, last = 0;
    b->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last; ++p) {
        const int g = b->FindShadeGroupOfLine(b->paragraphs[p].firstLine);
        std::array<INT, 6> rec{0, 0, 0, 0, 0, -2};
        if (g >= 0) {
            const ShadeGroup& sg = b->shadeGroups[g];
            rec = {sg.start, sg.end, INT(sg.colour1), INT(sg.colour2), sg.density, sg.pattern};
        }
        oldShades.push_back(rec);
    }
}

int CWOpSetShade::Undo()
{
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    body->SetCaret(start);
    int first = 0, last = 0;
    body->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last && size_t(p - first) < oldShades.size(); ++p) {
        const std::array<INT, 6>& rec = oldShades[size_t(p - first)];
        if (rec[5] == -2) {
            const int g = body->FindShadeGroupOfLine(body->paragraphs[p].firstLine);
            if (g >= 0)
                body->shadeGroups.RemoveAt(g);
            continue;
        }
        body->SetParaShading(body->ParagraphStart(p), body->ParagraphStart(p + 1) - 1, rec.data() + 2, TRUE);
    }
    body->MarkAllForLayout();
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpSetShade::Redo()
{
    body->SetCaret(start);
    body->SetParaShading(start, end, words, TRUE);
    return 1;
}

CString CWOpSetShade::GetDescription() { return Load(14878); }

void CWOpSetShade::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}
