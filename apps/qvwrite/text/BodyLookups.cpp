// Column, frame and span lookups of a text body, the script runs' own upkeep, pattern matching of
// formats, and the small services that importers and commands reach by name.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <clocale>

namespace {

// The first key above pos; -1 when the table is empty or no key lies above it.
template <class Key>
int NextKeyAfter(int count, int pos, Key key)
{
    // The keys must be in rising order. These two tests also establish the bounds that the search
    // below keeps.
    if (count == 0 || pos >= key(count - 1))
        return -1;
    if (pos < key(0))
        return key(0);
    int lo = 0, hi = count - 1; // key(lo) <= pos < key(hi)
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        // A key equal to pos counts as passed: for keys 3, 8, 12 and pos 8 the result is 12.
        if (key(mid) <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return key(hi);
}

} // namespace

int CTextBody::GetLineColumn(int line) const
{
    if (line < 0 || line >= lines.GetCount())
        return 0;
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(lines[line].start)];
    // firstLine has six entries, while the sentinel block's count reads as 255.
    const int count = std::min(b.Columns(), 6);
    int column = 0;
    for (int c = 1; c < count && b.firstLine[c] != -1 && b.firstLine[c] <= line; ++c)
        column = c;
    return column;
}

// A column the block does not have means the first column of the next block, or of the same block
// when it is the last. The result can be -1 for a column that holds no line.
int CTextBody::GetColumnFirstLine(int block, int column) const
{
    block = std::clamp(block, 0, columnBlocks.GetCount() - 1);
    if (column < 0 || column >= columnBlocks[block].Columns()) {
        block = std::min(block + 1, columnBlocks.GetCount() - 1);
        column = 0;
    }
    return columnBlocks[block].firstLine[std::min(column, 5)];
}

// Like GetColumnFirstLine, but a column without lines also moves on to the next block, because a
// position needs a line.
int CTextBody::GetColumnStartPos(int block, int column) const
{
    block = std::clamp(block, 0, columnBlocks.GetCount() - 1);
    if (column < 0 || column >= columnBlocks[block].Columns() || columnBlocks[block].firstLine[std::min(column, 5)] == -1) {
        block = std::min(block + 1, columnBlocks.GetCount() - 1);
        column = 0;
    }
    const int line = columnBlocks[block].firstLine[std::min(column, 5)];
    return lines[std::clamp(line, 0, lines.GetCount() - 1)].start;
}

void CTextBody::GetColumnBoundsAt(int pos, INT& left, INT& right) const
{
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(pos)];
    const int column = std::min<int>(FindColumnAt(pos), 5);
    // Stays zero when no frame is found, so the bounds are then counted from 0.
    RECT r{};
    if (CFrame* frame = GetChainFrame(FindFrameIndexAt(pos)))
        frame->GetPageRect(-1, r, TRUE);
    // Summed in 64 bits and clamped at the end, so large widths cannot wrap. With the frame's left
    // edge at 100 and columns 200 wide with gaps of 20, column 1 spans 320 to 520.
    LONGLONG x = r.left;
    for (int c = 0; c < column; ++c)
        x += LONGLONG(b.columns[c][0]) + b.columns[c][1];
    left = INT(std::clamp<LONGLONG>(x, INT_MIN, INT_MAX));
    right = INT(std::clamp<LONGLONG>(x + b.columns[column][0], INT_MIN, INT_MAX));
}

namespace {

// The block a frame's queries read: frame n's entry, moved on past blocks with no columns (and,
// when asked, past blocks whose first column holds no line).
int FrameBlock(const CTextBody& body, int frame, bool skipEmptyColumn)
{
    const int last = body.columnBlocks.GetCount() - 1;
    if (body.frameStarts.GetCount() == 0)
        return 0;
    frame = std::clamp(frame, 0, body.frameStarts.GetCount() - 1);
    int block = std::clamp(body.frameStarts[frame], 0, last);
    // At most one block is stepped over, and the last block is the limit.
    const ColumnBlock& b = body.columnBlocks[block];
    if ((b.count & 0xFF) == 0 || (skipEmptyColumn && b.firstLine[0] == -1))
        block = std::min(block + 1, last);
    return block;
}

} // namespace

// Empty first columns are not skipped here, so the result can be -1; GetFrameStartPos does skip
// them.
int CTextBody::GetFrameFirstLine(int frame) const
{
    return columnBlocks[FrameBlock(*this, frame, false)].firstLine[0];
}

int CTextBody::GetFrameStartPos(int frame) const
{
    const int line = columnBlocks[FrameBlock(*this, frame, true)].firstLine[0];
    return lines[std::clamp(line, 0, lines.GetCount() - 1)].start;
}

int CTextBody::GetFrameSection(int frame) const
{
    frame = std::min(frame, frameStarts.GetCount() - 1);
    return FindSectionAt(GetFrameStartPos(frame));
}

// With three entries in frameStarts, frame 0 ends where frame 1 starts, and frame 1 ends one
// position before the text length.
void CTextBody::GetFrameTextRange(int frame, INT& start, INT& end) const
{
    start = GetFrameStartPos(frame);
    // frameStarts ends with the sentinel block: the last real frame is the one before it.
    end = frame + 1 < frameStarts.GetCount() - 1 ? GetFrameStartPos(frame + 1) : GetTextLength() - 1;
    // A frame without text reports the lowest INT for both ends, so callers have to test for that
    // value before using either as a position.
    if (UINT(start) >= UINT(end))
        start = end = INT(0x80000000);
}

int CTextBody::GetSectionFirstFrame(int section) const
{
    // The same 0 answers for a body that is not the main text, for a bad section number and for a
    // section that really starts in frame 0.
    if (kind != MainText || !document || section < 0 || section >= document->GetSectionCount())
        return 0;
    return FindFrameIndexAt(document->GetSection(section).start);
}

int CTextBody::GetNextTabPos(int pos) const
{
    return NextKeyAfter(tabs.GetCount(), pos, [&](int i) { return int(tabs[i].pos); });
}

// A field at pos itself is not returned. The search relies on the fields being sorted by position.
int CTextBody::GetNextFieldPos(int pos) const
{
    return NextKeyAfter(fields.GetCount(), pos, [&](int i) { return fields[i]->m_nPos; });
}

// For runs starting at 0, 5 and 9, position 5 gives 9, and position 9 gives -1 because no run
// follows.
int CTextBody::GetNextScriptRunStart(int pos) const
{
    if (scriptRuns.GetCount() == 0)
        return -1;
    if (pos < scriptRuns[0].start)
        return scriptRuns[0].start;
    const int run = FindScriptRunAt(pos);
    return run + 1 < scriptRuns.GetCount() ? scriptRuns[run + 1].start : -1;
}

// Finds how far the text from pos runs on without a new character run, tab, field, script run or
// line break. The result is always above pos, so a loop that steps by it moves forward.
int CTextBody::GetSpanEnd(int pos) const
{
    const int length = GetTextLength();
    if (pos < 0 || pos >= length)
        return pos + 1;
    // A field (1) or a tab (9) is a span of its own.
    if (text[pos] == 1 || text[pos] == 9)
        return pos + 1;
    // Stands for no boundary found yet; the final mark or pos + 1 replaces it at the end.
    int end = INT_MAX;
    const int run = FindCharRunAt(pos);
    if (run + 1 < charRuns.GetCount() && charRuns[run + 1].start > pos)
        end = charRuns[run + 1].start;
    // The nearest boundary wins: with a character run starting at 12, a tab at 9 and no field or
    // script run ahead, a span from 4 ends at 9. A result of -1 fails the test and is ignored.
    for (int next : {GetNextTabPos(pos), GetNextFieldPos(pos), GetNextScriptRunStart(pos)})
        if (next > pos)
            end = std::min(end, next);
    for (int i = pos + 1; i < std::min(end, length); ++i)
        if (text[i] == 13 || text[i] == 10) {
            end = i;
            break;
        }
    // Never past the final paragraph mark.
    const int finalMark = std::max(length - 3, 0);
    // With a length of 30 the final mark is at 27. Spans from before it stop there, and from 27 on
    // each position is its own span.
    return std::max(pos + 1, pos < finalMark ? std::min(end, finalMark) : std::min(end, pos + 1));
}

// Makes room in the script runs for one character at pos: it joins a neighbouring run of its own
// script or gets a run of one position, and later runs move up by one.
void CTextBody::UpdateScriptRunsOnInsert(char16_t ch, int pos)
{
    const INT flag = IsEastAsianChar(ch) ? 1 : 0;
    // The run of the character before pos, or -1 at the start of the text, where the new run is
    // inserted at index 0 and the old first run moves from 0 to 1.
    const int e = pos >= 1 ? FindScriptRunAt(pos - 1) : -1;
    const int count = scriptRuns.GetCount();
    auto shiftFrom = [&](int first) {
        for (int i = first; i < scriptRuns.GetCount(); ++i)
            ++scriptRuns[i].start;
    };
    if (e >= 0 && scriptRuns[e].eastAsian == flag) {
        shiftFrom(e + 1);
        return;
    }
    // The run starting at pos takes the character in and keeps its start; only the runs after it
    // move.
    if (e + 1 < count && scriptRuns[e + 1].start == pos && scriptRuns[e + 1].eastAsian == flag) {
        shiftFrom(e + 2);
        return;
    }
    // An East Asian character typed at 5 inside a single run from 0 splits it into runs at 0, 5
    // and 6, the last with the script of the first.
    scriptRuns.InsertAt(e + 1, ScriptRun{pos, flag});
    int after = e + 2;
    // The script before resumes after the character, unless a run already starts there.
    if (e >= 0 && pos < GetTextLength() - 4 &&
        !(after < scriptRuns.GetCount() && scriptRuns[after].start == pos + 1)) {
        scriptRuns.InsertAt(after, ScriptRun{pos + 1, scriptRuns[e].eastAsian});
        ++after;
    }
    // Begins after the inserted runs, whose starts already count the new character.
    shiftFrom(after);
}

// Runs starting before the range stay as they are, those inside it are moved to start or removed,
// and those from its end on move down. With runs at 0, 5 and 10, deleting [4, 7) leaves 0, 4 and
// 7.
void CTextBody::UpdateScriptRunsOnDelete(int start, int end)
{
    if (end <= start)
        return;
    int i = 0;
    while (i < scriptRuns.GetCount() && scriptRuns[i].start < start)
        ++i;
    while (i < scriptRuns.GetCount() && scriptRuns[i].start < end) {
        const bool last = i + 1 == scriptRuns.GetCount();
        // A run is kept when some of its text lies beyond end, that is, when the next run starts
        // later than that. The last run has no next one, so the text length decides.
        const bool keep = last ? end < GetTextLength() - 3 : scriptRuns[i + 1].start > end;
        if (keep) {
            scriptRuns[i].start = start;
            ++i;
            continue;
        }
        scriptRuns.RemoveAt(i);
        // Removing a run can bring two of the same script together. With alternating runs at 0, 5
        // and 10, deleting [4, 10) drops the run at 5 and then merges the one at 10 into the
        // first.
        while (i > 0 && i < scriptRuns.GetCount() && scriptRuns[i - 1].eastAsian == scriptRuns[i].eastAsian)
            scriptRuns.RemoveAt(i);
    }
    for (; i < scriptRuns.GetCount(); ++i)
        scriptRuns[i].start -= end - start;
}

// The candidate comes first here, but second in ParaFormatMatchesPattern. An empty face, size -1,
// the automatic colour and character set 255 in the pattern match anything.
BOOL FontStyleMatchesPattern(const GFontStyle& candidate, const GFontStyle& pattern)
{
    if (pattern.m_szFaceName[0] && std::u16string_view(pattern.m_szFaceName) != std::u16string_view(candidate.m_szFaceName))
        return FALSE;
    if (pattern.m_nSize != -1 && pattern.m_nSize != candidate.m_nSize)
        return FALSE;
    if (pattern.m_crColor != GFontStyle::AutoColour && pattern.m_crColor != candidate.m_crColor)
        return FALSE;
    for (WORD bit = 1; bit <= 64; bit = WORD(bit << 1)) {
        if (!(pattern.m_wEffectMask & bit))
            continue;
        // The mask tells which effects are specified and the effects whether they are on. A
        // pattern that specifies an effect as off therefore rejects a candidate that leaves it
        // unspecified.
        if (!(candidate.m_wEffectMask & bit) || (pattern.m_wEffects & bit) != (candidate.m_wEffects & bit))
            return FALSE;
    }
    return pattern.m_nCharSet == 255 || pattern.m_nCharSet == candidate.m_nCharSet;
}

// What the pattern leaves undefined, or zero for alignment, direction, line rule and widow
// control, is not compared. A value it does define must be defined and equal in the candidate.
BOOL ParaFormatMatchesPattern(const GParaStyle& pattern, const GParaStyle& candidate)
{
    for (auto member : {&GParaStyle::m_nLeftIndent, &GParaStyle::m_nRightIndent, &GParaStyle::m_nFirstIndent,
                        &GParaStyle::m_nLineHeight, &GParaStyle::m_nSpaceBefore, &GParaStyle::m_nSpaceAfter}) {
        const ParaValue& p = pattern.*member;
        const ParaValue& c = candidate.*member;
        if (p.defined && (!c.defined || c.value != p.value))
            return FALSE;
    }
    if (pattern.m_bLineSpacingDefined &&
        (!candidate.m_bLineSpacingDefined || candidate.m_fLineSpacing != pattern.m_fLineSpacing))
        return FALSE;
    if (pattern.m_nAlign && pattern.m_nAlign != candidate.m_nAlign)
        return FALSE;
    if (pattern.m_nDirection && pattern.m_nDirection != candidate.m_nDirection)
        return FALSE;
    if (pattern.m_nLineRule && pattern.m_nLineRule != candidate.m_nLineRule)
        return FALSE;
    if (pattern.m_nWidowControl && pattern.m_nWidowControl != candidate.m_nWidowControl)
        return FALSE;
    // Stops are compared slot by slot, so the same stop held in another slot does not match.
    for (int i = 0; i < TabStops::Count; ++i) {
        const TabStop& p = pattern.m_tabs[i];
        const TabStop& c = candidate.m_tabs[i];
        if (p.defined && (!c.defined || c.kind != p.kind || c.pos != p.pos))
            return FALSE;
    }
    return TRUE;
}

// ---- text between two positions, line offsets ----

std::u16string CTextBody::GetTextBetween(int from, int to) const
{
    std::u16string out;
    // A range reaching outside the text gives an empty string; it is not cut to fit.
    if (from < 0 || to > GetTextLength() || from >= to)
        return out;
    out.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
        out.push_back(text[i]);
    return out;
}

// Measured from the tops of the two lines, so the first line of a column gives 0. A line number
// out of range gives 0 as well.
int CTextBody::GetLineOffsetInColumn(int line) const
{
    if (line < 0 || line >= lines.GetCount())
        return 0;
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(lines[line].start)];
    const int first = b.firstLine[std::min(GetLineColumn(line), 5)];
    return LineDistance(lines[std::clamp(first, 0, lines.GetCount() - 1)], lines[line]);
}

// ---- character formats by name and locale ----

void CTextBody::SetCTypeLocaleForCharset(int pos)
{
    // The clamp lets a position at or past the end use the last character's format.
    const BYTE charset = GetFontStyleAt(std::clamp(pos, 0, GetTextLength() - 1)).m_nCharSet;
    // The letter test follows the text's alphabet; the names are the system's locales.
    const char* name = "en_GB.UTF-8";
    switch (charset) {
    case 161: name = "el_GR.UTF-8"; break;
    case 162: name = "tr_TR.UTF-8"; break;
    case 204: name = "ru_RU.UTF-8"; break;
    case 238: name = "hu_HU.UTF-8"; break;
    default: break;
    }
    // setlocale returns null and changes nothing when the system lacks the locale, which would
    // leave the previous text's alphabet in force. The setting holds for the whole process until
    // the next call.
    if (!std::setlocale(LC_CTYPE, name))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// ---- border groups by record ----

int CTextBody::GetBorderSideWidth(int g, int side) const
{
    if (g < 0 || g >= borderGroups.GetCount())
        return -4;
    return BorderSideWidth(borderGroups[g], side);
}

// The index returned holds only until a group before it is removed, as RemoveRange may do.
int CTextBody::AppendBorderGroup(const BorderGroup& group)
{
    borderGroups.Append(group);
    return borderGroups.GetCount() - 1;
}

BorderGroup CTextBody::InitBorderGroup(int distance, int start, int end, int value, const INT* borderLines)
{
    BorderGroup g{};
    g.start = start;
    g.end = end;
    g.distance = distance;
    // Unset sides: no line (style 9).
    for (INT* side : {g.left, g.right, g.top, g.bottom})
        side[2] = 9;
    UpdateBorderGroup(g, borderLines, value, distance);
    return g;
}

void CTextBody::ApplyBorderSpec(const BorderGroup& group)
{
    // Three values for each side in the order left, right, top, bottom, which is not the order of
    // the record's members. The top side's line style, for example, lands in spec[8].
    INT spec[12];
    const INT* sides[] = {group.left, group.right, group.top, group.bottom};
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 3; ++k)
            spec[side * 3 + k] = sides[side][k];
    // Exactly the record's sides, whatever the paragraphs had.
    SetParaBorder(group.start, 32 | (group.sides & 15), spec, group.distance, group.end, TRUE);
}

// ---- styles by resource name, the style in force, script defaults ----

void CTextBody::ResetScriptFonts()
{
    if (!document)
        return;
    int s = 0, e = 0;
    GetCommandRange(s, e);
    if (s >= e)
        return;
    // Opened after the test for an empty range, so a command that changes nothing adds no undo
    // step.
    CWOpBigUndo* group = document->recordUndo ? CWOpBigUndo::Open(document, 14869u) : nullptr;
    const int first = std::max(FindScriptRunAt(s), 0);
    const int last = std::max(FindScriptRunAt(e - 1), 0);
    for (int r = first; r <= last && r < scriptRuns.GetCount(); ++r) {
        // Each run is cut to the range: for [3, 12) and runs at 0 and 8, the pieces are [3, 8) and
        // [8, 12).
        const int a = std::max<int>(s, scriptRuns[r].start);
        const int b = r + 1 < scriptRuns.GetCount() ? std::min<int>(e, scriptRuns[r + 1].start) : e;
        if (a >= b)
            continue;
        // East-Asian stretches keep their face: the second format names none.
        ApplyFontStyle(a, b, scriptRuns[r].eastAsian ? document->secondCharFormat : document->defaultCharFormat);
    }
    if (group)
        group->Close();
}

// The style is found by comparing its name with a string resource, ignoring case. The first match
// is applied, and without one nothing changes.
void CTextBody::ApplyStyleByNameId(UINT id)
{
    if (!document)
        return;
    CString name;
    name.LoadString(id);
    int index = -1;
    for (size_t i = 0; i < document->namedStyles.size(); ++i)
        if (lstrcmpiW(document->namedStyles[i].name, name.GetString()) == 0) {
            index = int(i);
            break;
        }
    if (index < 0)
        return;
    // The selection may run backwards, so its ends are put in order. Without a selection the word
    // at the caret takes the style, or an empty range at the caret when there is no word.
    int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    if (s == e) {
        GetWordBounds(caretPos, s, e);
        if (s < 0 || e < 0)
            s = e = caretPos;
    }
    ApplyStyle(s, e, index);
}

// Returns an index into the document's named styles, or -1. A named style on the characters
// decides first, then one on the paragraph, and only then a comparison of formats.
int CTextBody::GetNamedStyleAt(int pos) const
{
    if (!document || pos < 0 || pos > GetTextLength() - 2)
        return -1;
    SHORT fontRef = 0, paraRef = 0;
    BYTE fontNamed = 0, paraNamed = 0;
    GFontStyle F;
    GParaStyle P;
    // The characters of the paragraph up to pos.
    GetRangeFontStyle(ParagraphStart(FindParagraphAt(pos)), pos, fontRef, fontNamed, F);
    GetRangeParaFormat(pos, pos, paraRef, paraNamed, P);
    if (fontNamed && fontRef >= 0)
        return fontRef;
    const int count = int(document->namedStyles.size());
    if (paraNamed && paraRef >= 0 && paraRef < count && fontRef >= 0) {
        const NamedStyleEntry& n = document->namedStyles[size_t(paraRef)];
        // The paragraph's named style counts only while the characters still have its font. If
        // they differ the answer is -1, and the search below is not tried.
        return document->FontStyleAt(n.font).IsEqual(F) ? paraRef : -1;
    }
    // Each match overwrites the one before, so among styles with equal formats the last one is
    // returned.
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const NamedStyleEntry& n = document->namedStyles[size_t(i)];
        if (!document->FontStyleAt(n.font).IsEqual(F))
            continue;
        // The paragraph format is not compared when the style has no paragraph part or when the
        // second character of its name is m; the font alone then decides.
        if (n.name[1] == u'm' || n.para < 1 || document->ParaStyleAt(n.para).IsEqual(P))
            found = i;
    }
    return found;
}
