/*
 * Answers which character or paragraph format a position or range has, and changes the character
 * format of a range. Text is covered by runs that refer to shared style entries by an index and a
 * named flag, so a change splits runs at the range's ends, points those inside at other entries
 * and joins equal neighbours again. An empty range changes no run: its format waits in
 * pendingFormat while pendingActive is set, and the range query reports it from there. After the
 * runs change, the affected lines lose their measured widths before UpdateLayout runs.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace {

// Takes over op: the undo stack keeps it if Push succeeds, otherwise it is deleted here.
void Record(CWDocument* doc, CWOperationItem* op)
{
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

// Whether every attribute format sets already holds in have.
bool AlreadyHolds(const GFontStyle& have, const GFontStyle& format)
{
    // An attribute is compared only if format sets it. An empty face name, size -1, AutoColour,
    // character set 255 and underline kind -1 each mean "not set".
    if (format.m_szFaceName[0] && lstrcmpiW(have.m_szFaceName, format.m_szFaceName) != 0)
        return false;
    // The sizes a file gave go with the size.
    if (format.m_nSize != -1 &&
        (have.m_nSize != format.m_nSize || have.m_nFileSizeOf != format.m_nFileSizeOf ||
         have.m_nFileHalfPoints != format.m_nFileHalfPoints ||
         have.m_nFileComplexHalfPoints != format.m_nFileComplexHalfPoints))
        return false;
    if (format.m_crColor != GFontStyle::AutoColour && have.m_crColor != format.m_crColor)
        return false;
    if (format.m_nCharSet != 255 && have.m_nCharSet != format.m_nCharSet)
        return false;
    if (format.m_crHighlight != GFontStyle::AutoColour && have.m_crHighlight != format.m_crHighlight)
        return false;
    if (format.m_nUnderlineKind != -1 && have.m_nUnderlineKind != format.m_nUnderlineKind)
        return false;
    // The mask tells which effects a format decides, the effects word whether they are on. If
    // format turns an effect off and have leaves it undecided, have does not hold it, even though
    // both effect bits are 0.
    for (WORD bit = 1; bit <= GFontStyle::SmallCapsLower; bit <<= 1)
        if ((format.m_wEffectMask & bit) &&
            (!(have.m_wEffectMask & bit) || (have.m_wEffects & bit) != (format.m_wEffects & bit)))
            return false;
    return true;
}

// The merge of two formats for a mixed range.
void MergeMixed(GFontStyle& into, const GFontStyle& other) { into.Intersect(other); }

} // namespace

const GParaStyle& CTextBody::GetParaStyle(int para) const
{
    // An index out of range gives the nearest record, so the table must have at least one.
    const ParaRecord& p = paragraphs[std::clamp(para, 0, paragraphs.GetCount() - 1)];
    return ResolveParaStyle(p.style, p.named);
}

const GParaStyle& CTextBody::GetParaFormatAt(int pos) const { return GetParaStyle(FindParagraphAt(pos)); }

const GFontStyle& CTextBody::GetRunFontStyle(int run) const
{
    const CharRun& r = charRuns[std::clamp(run, 0, charRuns.GetCount() - 1)];
    return ResolveFontStyle(r.style, r.named);
}

// Gives the last script run starting at or before pos, or -1 when there are no runs or pos lies
// before the first.
int CTextBody::FindScriptRunAt(int pos) const
{
    const int n = scriptRuns.GetCount();
    if (n == 0 || pos < scriptRuns[0].start)
        return -1;
    int lo = 0, hi = n - 1;
    if (pos >= scriptRuns[hi].start)
        return hi;
    // Kept true throughout: run lo starts at or before pos. As mid is below hi, run mid + 1
    // exists. With starts 0, 10 and 20 and pos 12, mid is 1 and 10 <= 12 < 20 returns 1 at once.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (pos < scriptRuns[mid].start)
            hi = mid - 1;
        else if (pos < scriptRuns[mid + 1].start)
            return mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int CTextBody::FindParagraphOfLine(int line) const
{
    // The last paragraph record serves as the upper end: lines past its first line belong to it.
    const int hi0 = paragraphs.GetCount() - 1;
    // The line breaking asks again and again for the lines of one paragraph, then of the next.
    for (const int p : {lastParagraphOfLine, lastParagraphOfLine + 1})
        if (p >= 0 && p < hi0 && ParagraphFirstLine(p) <= line && line < ParagraphFirstLine(p + 1))
            return lastParagraphOfLine = p;
    if (ParagraphFirstLine(hi0) < line)
        return hi0;
    if (line < ParagraphFirstLine(0))
        return 0;
    int lo = 0, hi = hi0;
    while (lo != hi) {
        const int span = ParagraphFirstLine(hi) - ParagraphFirstLine(lo);
        float f = span ? float(line - ParagraphFirstLine(lo)) / float(span) : 0.5f;
        // Keeps the guess off the ends, so uneven paragraph lengths cannot make the range shrink
        // by only one paragraph at each step in a long table.
        f = std::clamp(f, 0.05f, 0.95f);
        int i = lo + int(f * float(hi - lo));
        // Moving past lo guarantees progress: with only two candidates left, the guess would
        // otherwise round down to lo.
        if (i == lo)
            i = lo + 1;
        if (i == hi && hi - 1 > lo)
            i = hi - 1;
        if (line < ParagraphFirstLine(i))
            hi = i == 0 ? i : i - 1;
        else if (i >= hi || line < ParagraphFirstLine(i + 1))
            return lastParagraphOfLine = i;
        else
            lo = i + 1;
    }
    return lastParagraphOfLine = lo;
}

// Reduces a range to one format. out gets the runs' formats merged; style and named get the
// reference they share, or -1 and 0 when they share none. Callers compare out with the wanted
// format before changing anything.
void CTextBody::GetRangeFontStyle(int start, int end, SHORT& style, BYTE& named, GFontStyle& out) const
{
    start = std::max(start, 0);
    end = std::max(end, 0);
    // The pending format need not have an entry in the document's table yet; style stays -1 then,
    // though out is complete.
    if (start == end && pendingActive) {
        out = pendingFormat;
        style = -1;
        named = 0;
        for (size_t i = 0; document && i < document->fontStyles.size(); ++i)
            if (document->fontStyles[i].value.IsEqual(pendingFormat)) {
                style = SHORT(i);
                break;
            }
        return;
    }
    if (start == end && start > 0 && start - 1 < text.GetCount()) {
        const char16_t before = text[start - 1];
        // A caret takes the format of the character before it, so text typed at the end of a word
        // goes on in that word's format. After one of these break characters it takes the format
        // of what follows instead.
        if (before != 13 && before != 12 && before != 8) {
            --start;
            --end;
        }
    }
    const int first = FindCharRunAt(start);
    // end is exclusive, so the last run is the one holding end - 1; a run that merely starts at
    // end is left out.
    const int last = start == end ? first : FindCharRunAt(end - 1);
    out = GetRunFontStyle(first);
    style = charRuns[first].style;
    named = charRuns[first].named;
    for (int r = first + 1; r <= last; ++r) {
        SHORT s = charRuns[r].style;
        BYTE n = charRuns[r].named;
        // Once style is -1 it stays so, but the loop goes on because out must still take in the
        // remaining runs.
        if (style != -1 && (named != n || style != s)) {
            // Through a named style both may name one entry.
            const SHORT a = named ? SHORT(document->NamedStyleAt(style).font) : style;
            const SHORT b = n ? SHORT(document->NamedStyleAt(s).font) : s;
            // References of different kinds are compared by the font entry behind them. If the
            // range has plain entry 4 and then a named style whose font is 4, the result is plain
            // entry 4; with font 5 it is -1.
            if (named != n || a == b) {
                style = a == b ? a : SHORT(-1);
                named = 0;
            } else {
                style = -1;
                named = 0;
            }
        }
        MergeMixed(out, GetRunFontStyle(r));
    }
}

void CTextBody::GetRangeParaFormat(int start, int end, SHORT& style, BYTE& named, GParaStyle& out) const
{
    const int first = FindParagraphAt(start);
    const int last = start == end ? first : FindParagraphAt(end - 1);
    out = GetParaStyle(first);
    style = paragraphs[first].style;
    named = paragraphs[first].named;
    // The last paragraph record is left out of the merge even if the range reaches it. References
    // are compared as in GetRangeFontStyle, through the paragraph entry of a named style.
    for (int p = first + 1; p <= last && p < paragraphs.GetCount() - 1; ++p) {
        const SHORT s = paragraphs[p].style;
        const BYTE n = paragraphs[p].named;
        if (style != -1 && (named != n || style != s)) {
            const SHORT a = named ? SHORT(document->NamedStyleAt(style).para) : style;
            const SHORT b = n ? SHORT(document->NamedStyleAt(s).para) : s;
            style = a == b ? a : SHORT(-1);
            named = 0;
        }
        out.Intersect(GetParaStyle(p));
    }
}

namespace {

// Boundaries at start, end and every script change inside; the runs of the range are those
// starting in [start, end).
void SplitRuns(CTextBody& b, int start, int end, bool scripts)
{
    // The inserted run copies the reference of the run it cuts, so a split alone changes no
    // format. Cutting a run that starts at 0 for the range 5..9 leaves runs at 0, 5 and 9.
    auto boundary = [&](int at) {
        const int r = b.FindCharRunAt(at);
        if (b.charRuns[r].start != at)
            b.charRuns.InsertAt(r + 1, CharRun{at, b.charRuns[r].style, b.charRuns[r].named});
    };
    if (end <= b.GetTextLength() - 1)
        boundary(end);
    boundary(start);
    // Script boundaries let the callers test a font's coverage run by run: a face lacking one
    // script's letters is then refused for those letters only, not for the whole range.
    if (scripts)
        for (int i = 0; i < b.scriptRuns.GetCount(); ++i)
            if (b.scriptRuns[i].start > start && b.scriptRuns[i].start < end)
                boundary(b.scriptRuns[i].start);
}

} // namespace

namespace {

// Letters between start and end changed their format in place: every line is laid out again,
// but only the lines holding them measure their widths again. Dropping every line's widths made
// an import, which formats run by run, cost the square of the document's length.
void MarkFormatChanged(CTextBody& b, int start, int end)
{
    b.redraw.first = 0;
    b.redraw.end = b.lines.GetCount() - 1;
    b.DropLineAdvances(b.FindLineAt(start), b.FindLineAt(end));
}

} // namespace

void CTextBody::ApplyFontStyle(int start, int end, const GFontStyle& format)
{
    const int last = GetTextLength() - 3;
    // Any position outside the range goes to last, a negative one too: with a length of 13, both
    // -1 and 50 become 10.
    start = start < 0 || start > last ? last : start;
    end = end < 0 || end > last ? last : end;
    if (end < start)
        std::swap(start, end);
    const bool empty = start == end;
    const bool selection = selStart != selEnd;
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle have;
    GetRangeFontStyle(start, end, style, named, have);
    // Leaving here keeps a change without effect out of the undo stack and does not mark the
    // document modified.
    if (AlreadyHolds(have, format))
        return;
    // Recorded while the runs still have their old formats.
    if (Recording())
        Record(document, new CWOpSetFontStyle(this, start, end, &format));
    AddRedrawLines(FindLineAt(end) + 1, FindLineAt(start));
    // Nothing in the text changes for a bare caret, so the format is only kept as pending and the
    // document is not marked modified.
    if (empty) {
        pendingFormat = format;
        pendingActive = 1;
        UpdateLayout(TRUE);
        return;
    }
    pendingActive = 0;
    SplitRuns(*this, start, end, true);
    const std::u16string face = format.m_szFaceName;
    const bool symbolFace = !face.empty() && FontHasNoCodePages(face);
    // The last run record is never restyled; it is there so that charRuns[r + 1] can be read for
    // the run before it.
    for (int r = FindCharRunAt(start); r < charRuns.GetCount() - 1 && charRuns[r].start < end; ++r) {
        const int runEnd = std::min(charRuns[r + 1].start, end);
        // Text the face cannot show keeps its format altogether, not just its face. This is tested
        // only while there is a selection, so a range formatted without one takes the face
        // regardless.
        if (selection && !face.empty() && !FontCoversText(face, GetTextRange(charRuns[r].start, runEnd)))
            continue;
        GFontStyle merged = GetRunFontStyle(r);
        const BYTE ownCharset = merged.m_nCharSet;
        merged.Merge(format);
        // A size given to small capitals typed in lower case is the one they are reduced from.
        if (format.m_nSize != -1 && format.GetEffect(GFontStyle::SmallCapsLower) != 1 &&
            merged.GetEffect(GFontStyle::SmallCapsLower) == 1)
            merged.SetEffect(GFontStyle::SmallCapsLower, 0);
        // A format that names no character set must leave the run's own, whatever the merge made
        // of it. A symbol face overrides both just below.
        if (format.m_nCharSet == 255)
            merged.m_nCharSet = ownCharset;
        if (symbolFace)
            merged.m_nCharSet = SYMBOL_CHARSET;
        // Equal formats share one table entry, which is what lets neighbouring runs be joined by
        // comparing references. Clearing named detaches the run from its named style.
        charRuns[r].style = SHORT(document->FindOrAddFontStyle(merged));
        charRuns[r].named = 0;
    }
    // Equal neighbours merge over the whole span, the runs just outside it included.
    CompactCharRuns(std::max(FindCharRunAt(start) - 1, 0), FindCharRunAt(end));
    // Has to follow the loop: a new size cleared the lower-case mark, and this sets it again with
    // the reduced size. It must also come before UpdateLayout, which would otherwise measure
    // unreduced letters.
    MatchSmallCapsCase(start, end);
    MarkFormatChanged(*this, start, end);
    UpdateLayout(TRUE);
    if (document)
        document->SetModifiedFlag(TRUE);
}

// Restores the rule that inside small capitals lower-case letters, and only they, are in runs
// marked SmallCapsLower, and that no run outside small capitals is marked. Changes are first
// collected as text positions and then applied, since inserting runs during the walk would shift
// the indexes it uses.
void CTextBody::MatchSmallCapsCase(int start, int end)
{
    if (!document)
        return;
    start = std::clamp(start, 0, GetTextLength() - 1);
    end = std::clamp(end, start, GetTextLength() - 1);
    // Lower case as the import reads it: a letter whose capital differs.
    auto lower = [](char16_t c) {
        char16_t upper = c;
        CharUpperBuffW(&upper, 1);
        return upper != c;
    };
    struct Span {
        int start, end;
        SHORT style;
    };
    std::vector<Span> spans;
    for (int r = FindCharRunAt(start); r < charRuns.GetCount() - 1 && charRuns[r].start < end; ++r) {
        const GFontStyle& f = GetRunFontStyle(r);
        const bool small = f.GetEffect(GFontStyle::SmallCaps) == 1;
        const bool marked = f.GetEffect(GFontStyle::SmallCapsLower) == 1;
        if (!small && !marked)
            continue;
        // The runs are not split at start and end beforehand, so the first and last may reach
        // beyond the range and are trimmed here.
        const int a = std::max(start, charRuns[r].start);
        const int b = std::min(end, charRuns[r + 1].start);
        if (!small) {
            // Small capitals turned off: the letters take back the size they were reduced from.
            GFontStyle on(f);
            // SmallCaps is switched on only for the SmallCapsCase call; afterwards the run's own
            // bit and mask are put back, so the effect stays off.
            on.SetEffect(GFontStyle::SmallCaps, 1);
            GFontStyle full = on.SmallCapsCase(false);
            full.m_wEffects = WORD((full.m_wEffects & ~GFontStyle::SmallCaps) | (f.m_wEffects & GFontStyle::SmallCaps));
            full.m_wEffectMask =
                WORD((full.m_wEffectMask & ~GFontStyle::SmallCaps) | (f.m_wEffectMask & GFontStyle::SmallCaps));
            spans.push_back({a, b, SHORT(document->FindOrAddFontStyle(full))});
            continue;
        }
        // Within one run, each stretch to change needs the same opposite format, so it is looked
        // up once. f may refer into the style table that the lookup can extend, and is not read
        // after it.
        SHORT other = -1;
        for (int i = a; i < b;) {
            const bool wantLower = lower(text[i]);
            int j = i + 1;
            while (j < b && lower(text[j]) == wantLower)
                ++j;
            // In an unmarked small-capitals run "Hello", the H already fits, while "ello" becomes
            // the span 1..5 with the reduced format. Digits and spaces count as not lower case.
            if (wantLower != marked) {
                if (other < 0)
                    other = SHORT(document->FindOrAddFontStyle(f.SmallCapsCase(wantLower)));
                spans.push_back({i, j, other});
            }
            i = j;
        }
    }
    if (spans.empty())
        return;
    // As PointRunsAt, but only the lines of the range measure again: an import formats run by run.
    for (const Span& s : spans) {
        // The end is cut first so that the text after the span keeps the old reference. Restyling
        // the start first would make this copy the new one. For a run 0..10 and span 4..7 the runs
        // then start at 0, 4 and 7.
        const int re = FindCharRunAt(s.end);
        if (charRuns[re].start != s.end)
            charRuns.InsertAt(re + 1, CharRun{s.end, charRuns[re].style, charRuns[re].named});
        int rs = FindCharRunAt(s.start);
        if (charRuns[rs].start != s.start)
            charRuns.InsertAt(++rs, CharRun{s.start, s.style, 0});
        charRuns[rs].style = s.style;
        charRuns[rs].named = 0;
        // Runs starting inside the span are now covered by the one at its start.
        while (rs + 1 < charRuns.GetCount() && charRuns[rs + 1].start < s.end)
            charRuns.RemoveAt(rs + 1);
    }
    CompactCharRuns(std::max(FindCharRunAt(start) - 1, 0), FindCharRunAt(end));
    AddRedrawLines(FindLineAt(end) + 1, FindLineAt(start));
    DropLineAdvances(FindLineAt(start), FindLineAt(end));
}

// Points the runs at a given entry instead of merging attributes into them, so the style replaces
// a run's whole format and a named reference stays named.
void CTextBody::SetCharStyleRef(int start, int end, SHORT style, BYTE named)
{
    const int lastIndex = GetTextLength() - 1;
    start = start < 0 || start > lastIndex ? lastIndex : start;
    end = end < 0 || end > lastIndex ? lastIndex : end;
    if (end < start)
        std::swap(start, end);
    const bool lineStart = lines[FindLineAt(start)].start == start;
    const bool endAtLineStart = end == 0 || lines[FindLineAt(end)].start == end;
    // A range ending within a line also takes the break that follows: in "ab\r\n" the range 0..2
    // grows to 0..4. One ending at a line start already has the break before it.
    if ((start != end || lineStart) && !endAtLineStart)
        for (char16_t c : {u'\r', u'\f', u'\b', u'\n'})
            if (end < lastIndex && text[end] == c)
                ++end;
    const GFontStyle& format = ResolveFontStyle(style, named);
    SHORT hs = 0;
    BYTE hn = 0;
    GFontStyle have;
    GetRangeFontStyle(start, end, hs, hn, have);
    // Both tests must pass: the first ignores attributes the style leaves unset, whereas a
    // replacement must match those too.
    const bool holds = AlreadyHolds(have, format) && have.IsEqual(format);
    AddRedrawLines(FindLineAt(end) + 1, FindLineAt(start));
    if (start == end) {
        if (holds)
            return;
        pendingFormat = format;
        pendingActive = 1;
    } else {
        if (Recording())
            Record(document, new CWOpSetFontStyle(this, start, end, &format, style, named));
        pendingActive = 0;
        SplitRuns(*this, start, end, true);
        const std::u16string face = format.m_szFaceName;
        for (int r = FindCharRunAt(start); r < charRuns.GetCount() - 1 && charRuns[r].start < end; ++r) {
            const int runEnd = std::min(charRuns[r + 1].start, end);
            if (!face.empty() && !FontCoversText(face, GetTextRange(charRuns[r].start, runEnd)))
                continue;
            charRuns[r].style = style;
            charRuns[r].named = named;
        }
        CompactCharRuns(std::max(FindCharRunAt(start) - 1, 0), FindCharRunAt(end));
        // When the format was already the same, only the references changed, for instance from a
        // plain entry to a named one, and the measured widths remain right.
        if (!holds)
            MarkFormatChanged(*this, start, end);
    }
    UpdateLayout(TRUE);
    if (document)
        document->SetModifiedFlag(TRUE);
}

void CTextBody::ApplyFontStyleByName(const std::u16string& name, int start, int end)
{
    if (!document)
        return;
    // The last argument tells which table the index belongs to: 0 for fontStyles, 1 for
    // namedStyles.
    if (const int i = FindFontStyleByName(name, document->fontStyles); i >= 0)
        SetCharStyleRef(start, end, SHORT(i), 0);
    for (size_t i = 0; i < document->namedStyles.size(); ++i)
        if (lstrcmpiW(document->namedStyles[i].name, name.c_str()) == 0) {
            SetCharStyleRef(start, end, SHORT(i), 1);
            break;
        }
}

namespace {

// Shared body of the setters for single attributes: holds tells whether a format already has the
// value, and set puts it into a copy of each run's format, leaving the rest alone. It records no
// undo item; GrowShrinkFont, for one, pushes its own before calling.
template <class Set, class Holds>
void SetAttribute(CTextBody& b, int start, int end, Set set, Holds holds)
{
    const int last = b.GetTextLength() - 3;
    start = std::clamp(start, 0, last);
    // An end before start is raised to start, not swapped: 8 and 3 become an empty range at 8.
    end = std::clamp(end, start, last);
    const bool lineStart = b.lines[b.FindLineAt(start)].start == start;
    // A caret on an empty line grows over the line's break here and so formats the break itself,
    // instead of setting a pending format.
    if (start != end || lineStart)
        for (char16_t c : {u'\r', u'\f', u'\b', u'\n'})
            if (end < b.GetTextLength() - 1 && b.text[end] == c)
                ++end;
    SHORT s = 0;
    BYTE n = 0;
    GFontStyle have;
    b.GetRangeFontStyle(start, end, s, n, have);
    if (holds(have))
        return;
    b.AddRedrawLines(b.FindLineAt(end) + 1, b.FindLineAt(start));
    if (start == end) {
        // Starts from the format at the caret and then keeps building on it, so choosing a face
        // and then a size before typing gives both.
        if (!b.pendingActive) {
            b.pendingFormat = have;
            b.pendingActive = 1;
        }
        set(b.pendingFormat);
    } else {
        b.pendingActive = 0;
        SplitRuns(b, start, end, false);
        for (int r = b.FindCharRunAt(start); r < b.charRuns.GetCount() - 1 && b.charRuns[r].start < end; ++r) {
            GFontStyle f = b.GetRunFontStyle(r);
            set(f);
            b.charRuns[r].style = SHORT(b.document->FindOrAddFontStyle(f));
            b.charRuns[r].named = 0;
        }
        b.CompactCharRuns(end);
        b.CompactCharRuns(start);
        MarkFormatChanged(b, start, end);
    }
    b.UpdateLayout(TRUE);
}

} // namespace

void CTextBody::SetFontFace(int start, int end, const std::u16string& face)
{
    SetAttribute(
        *this, start, end, [&](GFontStyle& f) { f.SetFaceName(face.c_str()); },
        [&](const GFontStyle& h) { return lstrcmpiW(h.m_szFaceName, face.c_str()) == 0; });
    if (document && start != end)
        document->SetModifiedFlag(TRUE);
}

void CTextBody::SetFontSize(int start, int end, INT size)
{
    SetAttribute(
        *this, start, end,
        [&](GFontStyle& f) {
            f.SetSize(size);
            // The size small capitals typed in lower case are reduced from (they are reduced again below).
            if (f.GetEffect(GFontStyle::SmallCapsLower) == 1)
                f.SetEffect(GFontStyle::SmallCapsLower, 0);
        },
        [&](const GFontStyle& h) { return h.m_nSize == size; });
    // SetAttribute gave lower-case letters in small capitals the full size and cleared their mark;
    // this splits them off and reduces them from the new size.
    if (start != end)
        MatchSmallCapsCase(start, end);
    if (document)
        document->SetModifiedFlag(TRUE);
}

// Replaces the whole effects word. The full mask makes each effect decided, so passing 0 turns
// them off rather than leaving them as they were.
void CTextBody::SetFontEffects(int start, int end, WORD effects)
{
    SetAttribute(
        *this, start, end,
        [&](GFontStyle& f) {
            f.DropFonts();
            f.m_wEffects = effects;
            f.m_wEffectMask = 0xFFFF;
        },
        [&](const GFontStyle& h) { return h.m_wEffects == effects && h.m_wEffectMask == 0xFFFF; });
    if (document)
        document->SetModifiedFlag(TRUE);
}
