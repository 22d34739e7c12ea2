/*
 * Lets formatting changes be undone and redone: font and paragraph styles, indents, borders and
 * shading on a range of a text body, and the definition of a named style. A constructor copies
 * what the document holds at that moment, so it has to run before the change it records. Undo
 * writes the copy back piece by piece, and Redo applies the new value to the range. Style
 * references are kept as a format plus an entry name and become a table index only when applied.
 * The named style operation instead holds one state and swaps it with the document's.
 */
#include "apps/qvwrite/undo/FormatOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CWOpSetFontStyle, CWOperationItem)

namespace {

// Turns a table index into a reference that outlives renumbering. An index outside its table
// leaves the name empty, and LocateFont then goes by the format alone.
FontStyleRef FontRefOf(const CTextBody& b, SHORT style, BYTE named)
{
    FontStyleRef ref;
    ref.format = b.ResolveFontStyle(style, named);
    ref.named = named ? 1 : 0;
    const CWDocument& d = *b.document;
    if (named && style >= 0 && style < SHORT(d.namedStyles.size()))
        ref.name = d.namedStyles[size_t(style)].Name();
    else if (!named && style >= 0 && style < SHORT(d.fontStyles.size()))
        ref.name = d.fontStyles[size_t(style)].Name();
    return ref;
}

// The entry a kept reference names now: the named style of that name, the font style of that
// name still holding the format, else an entry holding the format.
std::pair<SHORT, BYTE> LocateFont(CWDocument& d, const FontStyleRef& ref)
{
    // A named style is matched by name only, so a run returns to it even if its format was
    // modified meanwhile. A font style must also still hold the kept format, since its entry may
    // have been given another one under the same name.
    if (!ref.name.empty()) {
        if (ref.named) {
            for (size_t i = 0; i < d.namedStyles.size(); ++i)
                if (d.namedStyles[i].Name() == ref.name)
                    return {SHORT(i), 1};
        } else {
            for (size_t i = 0; i < d.fontStyles.size(); ++i)
                if (d.fontStyles[i].Name() == ref.name && d.fontStyles[i].value.IsEqual(ref.format))
                    return {SHORT(i), 0};
        }
    }
    // The fallback reports named as 0: a named style that was deleted or renamed comes back as its
    // bare format.
    return {SHORT(d.FindOrAddFontStyle(ref.format)), 0};
}

} // namespace

// Cuts the range at the borders of the character runs and keeps one piece per run touched. With
// runs starting at 0, 10 and 20, the range 5 to 25 gives the pieces 5-10, 10-20 and 20-25.
CWOpSetFontStyle::CWOpSetFontStyle(CTextBody* b, int s, int e, const GFontStyle* format, SHORT newStyle, BYTE newNamed)
    : body(b), start(s), end(e)
{
    if (format)
        newFormat = *format;
    // An empty range is widened to one position, otherwise the loop below would record nothing to
    // restore.
    if (end == start)
        end = start + 1;
    // With the default newStyle of -1 newIsEntry stays false, and Redo merges newFormat instead of
    // pointing at an entry.
    if (b && newStyle >= 0) {
        newIsEntry = true;
        newEntry = FontRefOf(*b, newStyle, newNamed);
    }
    for (int a = start; b && a < end;) {
        const int r = b->FindCharRunAt(a);
        // The last run has no successor to mark its end, so the end of the range stands in for it.
        const int c = r + 1 < b->charRuns.GetCount() ? b->charRuns[r + 1].start : end;
        // The four lists grow together: index i means the same piece in each of them.
        pieceStarts.push_back(a);
        pieceEnds.push_back(std::min(end, c));
        oldFormats.push_back(b->GetRunFontStyle(r));
        oldEntries.push_back(FontRefOf(*b, b->charRuns[r].style, b->charRuns[r].named));
        // A run end that does not lie beyond a would repeat the same piece forever.
        if (c <= a)
            break;
        a = c;
    }
}

// Each piece gets back the very style it had (merging the kept formats could not unset what the
// change set, and a named style would come back as a plain copy).
int CWOpSetFontStyle::Undo()
{
    CWDocument* doc = body->document;
    // LockLayout(0) holds the layout back until LockLayout(1), so the pieces are not laid out one
    // at a time while only some of them are restored.
    if (doc)
        doc->LockLayout(0);
    if (!pieceStarts.empty())
        body->SetCaret(pieceStarts.front());
    for (size_t i = 0; i < pieceStarts.size(); ++i) {
        // The index is looked up for each piece at the time of the undo, because the style tables
        // may have changed since the constructor ran.
        const auto [style, named] = LocateFont(*doc, oldEntries[i]);
        body->AddRedrawLines(body->FindLineAt(pieceEnds[i]) + 1, body->FindLineAt(pieceStarts[i]));
        // The runs are pointed at the entry rather than merged with its format, which also brings
        // back values that were unset.
        body->PointRunsAt(pieceStarts[i], pieceEnds[i], style, named);
    }
    body->UpdateLayout(TRUE);
    if (doc) {
        doc->SetModifiedFlag(TRUE);
        doc->LockLayout(1);
    }
    return 1;
}

int CWOpSetFontStyle::Redo()
{
    body->SetCaret(start);
    // The new entry is located afresh too, as its index may differ from the one the constructor
    // was given.
    if (newIsEntry) {
        const auto [style, named] = LocateFont(*body->document, newEntry);
        body->SetCharStyleRef(start, end, style, named);
        return 1;
    }
    body->ApplyFontStyle(start, end, newFormat);
    return 1;
}

CString CWOpSetFontStyle::GetDescription()
{
    CString s;
    s.LoadString(14869);
    return s;
}

// Moves the operation to another body object. Only the pointer changes, so the stored positions
// must mean the same in n as they did in o.
void CWOpSetFontStyle::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

IMPLEMENT_DYNAMIC(CWOpSetParaStyle, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpSetParaIndent, CWOperationItem)

namespace {

// The paragraph counterpart of FontRefOf, with the same rule: an index outside the table gives a
// reference without a name.
ParaStyleRef RefOf(const CTextBody& b, SHORT style, BYTE named)
{
    ParaStyleRef ref;
    ref.format = b.ResolveParaStyle(style, named);
    ref.named = named ? 1 : 0;
    const CWDocument& d = *b.document;
    if (named && style >= 0 && style < SHORT(d.namedStyles.size()))
        ref.name = d.namedStyles[size_t(style)].Name();
    else if (!named && style >= 0 && style < SHORT(d.paraStyles.size()))
        ref.name = d.paraStyles[size_t(style)].Name();
    return ref;
}

// The entry a kept reference names now: the named style of that name, the paragraph style of
// that name still holding the format, else an entry holding the format.
std::pair<SHORT, BYTE> Locate(CWDocument& d, const ParaStyleRef& ref)
{
    if (!ref.name.empty()) {
        if (ref.named) {
            for (size_t i = 0; i < d.namedStyles.size(); ++i)
                if (d.namedStyles[i].Name() == ref.name)
                    return {SHORT(i), 1};
        } else {
            // Name and format must both match. If the entry was edited after the reference was
            // taken, it is passed over and the search goes on to an entry with the old format.
            for (size_t i = 0; i < d.paraStyles.size(); ++i)
                if (d.paraStyles[i].Name() == ref.name && d.paraStyles[i].value.IsEqual(ref.format))
                    return {SHORT(i), 0};
        }
    }
    return {SHORT(d.FindOrAddParaStyle(ref.format)), 0};
}

} // namespace

// Records whole paragraphs even when the range covers part of one. With paragraphs starting at 0,
// 12 and 30, a range within the second is kept as the piece 12 to 30.
CWOpSetParaStyle::CWOpSetParaStyle(CTextBody* b, int s, int e, const GParaStyle* format, SHORT newStyle, BYTE newNamed)
    : body(b), start(s), end(e)
{
    if (format)
        newFormat = *format;
    if (end == start)
        end = start + 1;
    if (newStyle >= 0) {
        newIsEntry = true;
        newEntry = RefOf(*b, newStyle, newNamed);
    }
    int first = 0, last = 0;
    // Both results are inclusive, hence the <= in the loop.
    b->ParagraphsOf(start, end, first, last);
    for (int p = first; p <= last; ++p) {
        pieceStarts.push_back(b->ParagraphStart(p));
        // A piece ends where the next paragraph starts, so neighbouring pieces meet without a gap.
        pieceEnds.push_back(b->ParagraphStart(p + 1));
        oldFormats.push_back(b->GetParaStyle(p));
        oldEntries.push_back(RefOf(*b, b->paragraphs[p].style, b->paragraphs[p].named));
    }
}

// Each paragraph gets back the very style it had: merging the kept formats would leave values
// that were unset before (alignment 0, no line spacing) as the change set them.
int CWOpSetParaStyle::Undo()
{
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    if (!pieceStarts.empty())
        body->SetCaret(pieceStarts.front());
    for (size_t i = 0; i < pieceStarts.size(); ++i) {
        const auto [style, named] = Locate(*doc, oldEntries[i]);
        // Sets the reference outright for one paragraph at a time, since neighbours may have had
        // different styles before the change gave them a common one.
        body->ApplyNamedParaStyle(pieceStarts[i], pieceEnds[i], style, named);
    }
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpSetParaStyle::Redo()
{
    body->SetCaret(start);
    if (newIsEntry) {
        const auto [style, named] = Locate(*body->document, newEntry);
        body->ApplyNamedParaStyle(start, end, style, named);
        return 1;
    }
    // SetParaFormat works on a copy, so newFormat stays as it was for a later redo.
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

// Keeps one number per paragraph and no positions; Undo finds the paragraphs again from start and
// end. The range is widened for the lookup only, and the members keep the values passed in.
CWOpSetParaIndent::CWOpSetParaIndent(int w, CTextBody* b, int s, int e, int v) : which(w), body(b), start(s), end(e), value(v)
{
    int first = 0, last = 0;
    b->ParagraphsOf(start, end == start ? start + 1 : end, first, last);
    for (int p = first; p <= last; ++p) {
        const GParaStyle& f = b->GetParaStyle(p);
        // Any value of which other than 0 and 1 means the first line indent, here as in Set.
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
    // Old values are matched to paragraphs by their order. If two paragraphs had 0 and 360 and the
    // change set both to 720, the first gets 0 back and the second 360. The size test ends the
    // loop if the range now spans more paragraphs than were recorded.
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

// The header only declares BorderGroup, so groups are stored there as raw words. This requires
// BorderGroup to be a plain struct of at most sixteen INTs; words it does not fill stay zero.
std::array<INT, 16> Words(const BorderGroup& g)
{
    std::array<INT, 16> w{};
    std::memcpy(w.data(), &g, sizeof g);
    return w;
}

BorderGroup FromWords(const std::array<INT, 16>& w)
{
    BorderGroup g{};
    std::memcpy(static_cast<void*>(&g), w.data(), sizeof g);
    return g;
}

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

// Keeps each border group met by the range once and in full, including any part outside the range.
// A paragraph without a group gets a blank one, so that Undo can treat both alike.
CWOpSetBorder::CWOpSetBorder(CTextBody* b, int s, int e, int mask, const INT* borderLines, int dist)
    : body(b), start(s), end(e), sideMask(mask), spacing(dist)
{
    // hasSides tells "no lines given" from lines that are all zero; Redo passes null in the first
    // case.
    if (borderLines) {
        std::copy_n(borderLines, 12, sides);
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
            // The end of a group is its last position, one less than the start of the next
            // paragraph.
            blank.end = b->ParagraphStart(p + 1) - 1;
            for (INT* side : {blank.top, blank.bottom, blank.left, blank.right})
                side[2] = 9;
            oldGroups.push_back(Words(blank));
            continue;
        }
        const BorderGroup& group = b->borderGroups[g];
        // Paragraphs sharing a group follow one another, so comparing with the last stored group
        // is enough. Three paragraphs in one group leave a single record.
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
        INT borderLines[12];
        std::copy_n(g.left, 3, borderLines);
        std::copy_n(g.right, 3, borderLines + 3);
        std::copy_n(g.top, 3, borderLines + 6);
        std::copy_n(g.bottom, 3, borderLines + 9);
        // Each group goes back over its own extent, not over start to end. The 32 is added to a
        // nonzero mask only, as in Redo: sides 5 is passed as 37, while a blank group passes 0.
        body->SetParaBorder(g.start, g.sides ? g.sides + 32 : 0, borderLines, g.distance, g.end, FALSE);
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
        // A sixth word of -2 marks a paragraph without shading. Unlike borders, shades are kept
        // for every paragraph, so the index in oldShades is the paragraph's offset from the first.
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
            // The group is looked up at this point because RemoveAt shifts the indices behind it.
            // A later paragraph that was in the same group finds none and is skipped.
            const int g = body->FindShadeGroupOfLine(body->paragraphs[p].firstLine);
            if (g >= 0)
                body->shadeGroups.RemoveAt(g);
            continue;
        }
        // The record's first two words are the old group's extent; the four after them are in the
        // order that SetParaShading also receives from Redo.
        body->SetParaShading(body->ParagraphStart(p), body->ParagraphStart(p + 1) - 1, rec.data() + 2, TRUE);
    }
    // RemoveAt changes only the table, so the body is marked for layout here, before the lock is
    // released.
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

IMPLEMENT_DYNAMIC(CWOpModifyFontStyle, CWOperationItem)

CWOpModifyFontStyle::CWOpModifyFontStyle(CWDocument* doc, int named) : document(doc)
{
    // A bad index leaves the defaults with an empty style name.
    if (!doc || named < 0 || named >= int(doc->namedStyles.size()))
        return;
    const NamedStyleEntry& n = doc->namedStyles[size_t(named)];
    std::copy(std::begin(n.name), std::end(n.name), styleName);
    styleType = n.type;
    fontStyleIndex = n.font;
    paraStyleIndex = n.para;
    // The font and paragraph entries are copied by value, because the change may alter those
    // entries themselves and not just the indices to them.
    if (n.font >= 0 && n.font < int(doc->fontStyles.size())) {
        fontCode = doc->fontStyles[size_t(n.font)].code;
        fontFormat = doc->fontStyles[size_t(n.font)].value;
    }
    if (n.para >= 0 && n.para < int(doc->paraStyles.size())) {
        const ParaStyleEntry& p = doc->paraStyles[size_t(n.para)];
        hasParaStyle = 1;
        std::copy(std::begin(p.name), std::end(p.name), paraName);
        paraCode = p.code;
        paraFormat = p.value;
    }
}

// Undo and Redo are the same swap. If the operation holds state A and the document B, the first
// call leaves A in the document and B here, and the next call reverses that.
int CWOpModifyFontStyle::Exchange()
{
    document->LockLayout(0);
    int found = -1;
    // The style is found by name, as its index may have moved. The search begins at 1, so entry 0
    // is never exchanged.
    for (size_t i = 1; i < document->namedStyles.size(); ++i)
        if (std::u16string_view(document->namedStyles[i].name) == std::u16string_view(styleName)) {
            found = int(i);
            break;
        }
    if (found >= 0) {
        // The present state is copied before anything is added, since growing the style tables
        // could invalidate references into them.
        NamedStyleEntry present = document->namedStyles[size_t(found)];
        FontStyleEntry presentFont;
        if (present.font >= 0 && present.font < int(document->fontStyles.size()))
            presentFont = document->fontStyles[size_t(present.font)];
        ParaStyleEntry presentPara;
        const bool presentHasPara = present.para >= 0 && present.para < int(document->paraStyles.size());
        if (presentHasPara)
            presentPara = document->paraStyles[size_t(present.para)];

        FontStyleEntry storedFont;
        storedFont.code = fontCode;
        storedFont.value = fontFormat;
        const int f = document->AddFontStyle(storedFont, FALSE);
        // Code and value are written again so that the entry at the returned index holds exactly
        // the stored ones, whichever index that is.
        document->fontStyles[size_t(f)].code = fontCode;
        document->fontStyles[size_t(f)].value = fontFormat;
        // Starting from the present entry keeps the fields this operation does not store.
        NamedStyleEntry state = present;
        state.SetName(styleName);
        state.type = styleType;
        state.font = f;
        if (hasParaStyle) {
            ParaStyleEntry storedPara;
            storedPara.SetName(paraName);
            storedPara.code = paraCode;
            storedPara.value = paraFormat;
            // The paragraph entry is exchanged like the font entry, so a redo applies again.
            state.para = document->AddParaStyle(storedPara, FALSE);
        } else {
            state.para = paraStyleIndex;
        }
        document->UpdateNamedStyle(state, found);

        // Second half of the swap: what the document held becomes the stored state. This must come
        // after UpdateNamedStyle, which still needs the old contents through state.
        std::copy(std::begin(present.name), std::end(present.name), styleName);
        styleType = present.type;
        fontStyleIndex = present.font;
        paraStyleIndex = present.para;
        fontCode = presentFont.code;
        fontFormat = presentFont.value;
        hasParaStyle = presentHasPara ? 1 : 0;
        if (presentHasPara) {
            std::copy(std::begin(presentPara.name), std::end(presentPara.name), paraName);
            paraCode = presentPara.code;
            paraFormat = presentPara.value;
        }
    }
    document->LockLayout(1);
    return 1;
}

CString CWOpModifyFontStyle::GetDescription() { return Load(14990); }
