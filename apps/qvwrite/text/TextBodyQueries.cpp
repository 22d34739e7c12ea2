/*
 * Answers where a position stands in a text body: its run, field, line, paragraph, column, frame
 * or section. Most look-ups are binary searches over arrays sorted by start, and some are chained:
 * a position leads to a line and the line to a paragraph, or a position to a column block and the
 * block to a frame. The results therefore hold only while those arrays match the text. Style
 * look-ups go on through the document's tables. The rest copies out text, tests it, or sets the
 * pending font and redraw state.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/Frame.h"

#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cwctype>

namespace {

// The entry i with key(i) <= x < key(i + 1); equal keys give the last; at or beyond the last key
// the last entry.
template <class Key>
int RangeSearch(int n, int x, Key key)
{
    // An empty array also gives 0, so a caller that indexes with the result needs at least one
    // entry.
    if (n <= 1)
        return 0;
    // With keys 0, 10, 10, 25 and x = 10, mid is 1 and key(2) is not above x, so lo becomes 2;
    // there 10 < 25 holds and 2 is returned. An x before the first key ends at 0.
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x < key(mid))
            hi = mid - 1;
        else if (x < key(mid + 1))
            return mid;
        else
            lo = mid + 1;
    }
    return lo < 0 ? 0 : lo;
}

template <class Key>
int ExactSearch(int n, int x, Key key)
{
    // The count is tested first, as key(0) needs an entry. Keys must ascend; a value lying between
    // two of them gives -1, not a neighbour.
    if (n == 0 || x < key(0) || x > key(n - 1))
        return -1;
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int k = key(mid);
        if (k == x)
            return mid;
        if (x < k)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

} // namespace

std::u16string CTextBody::GetText() const
{
    const std::u16string all(text.GetData(), size_t(text.GetCount()));
    // Text stops at the first zero character; without one, find returns npos and substr keeps
    // everything.
    return all.substr(0, all.find(u'\0'));
}

std::u16string CTextBody::GetTextFrom(int pos) const
{
    if (pos < 0 || pos >= text.GetCount())
        return {};
    const std::u16string all(text.GetData() + pos, size_t(text.GetCount() - pos));
    return all.substr(0, all.find(u'\0'));
}

// The end is exclusive and may equal the text's length. Unlike GetText, zero characters inside the
// range are kept; a range out of bounds gives an empty string.
std::u16string CTextBody::GetTextRange(int from, int to) const
{
    if (from < 0 || to < from || to > text.GetCount())
        return {};
    return std::u16string(text.GetData() + from, size_t(to - from));
}

BOOL CTextBody::GetLetterRunAt(int pos, int& start, int& end) const
{
    const int length = text.GetCount();
    if (pos <= 0 || pos >= length)
        return FALSE;
    // start comes to rest on the non-letter before the run, or on 0, while end is the first
    // position past it. In "ab cde f", pos 4 gives 2 and 6. If pos is not on a letter, both equal
    // pos and the result is still TRUE.
    start = pos;
    while (start > 0 && std::iswalpha(wint_t(text[start])))
        --start;
    end = pos;
    while (end < length && std::iswalpha(wint_t(text[end])))
        ++end;
    return TRUE;
}

CTextBody* CTextBody::GetOutermostBody()
{
    CTextBody* b = this;
    // Climbs from a body to the one its first frame is anchored in, until there is no anchor or a
    // body is anchored in itself, which would otherwise loop forever.
    while (b->firstFrame && b->firstFrame->anchorBody && b->firstFrame->anchorBody != b)
        b = b->firstFrame->anchorBody;
    return b;
}

int CTextBody::FindCharRunAt(int pos) const
{
    if (pos < 0)
        return 0;
    return RangeSearch(charRuns.GetCount(), pos, [&](int i) { return charRuns[i].start; });
}

int CTextBody::FindTabIndexAt(int pos) const
{
    return ExactSearch(tabs.GetCount(), pos, [&](int i) { return tabs[i].pos; });
}

int CTextBody::FindFieldIndexAt(int pos) const
{
    return ExactSearch(fields.GetCount(), pos, [&](int i) { return fields[i]->m_nPos; });
}

GField* CTextBody::GetFieldAt(int pos) const
{
    const int i = FindFieldIndexAt(pos);
    return i < 0 ? nullptr : fields[i];
}

int CTextBody::FindLineAt(int pos) const
{
    if (pos <= 0)
        return 0;
    return RangeSearch(lines.GetCount(), pos, [&](int i) { return lines[i].start; });
}

int CTextBody::FindParagraphAt(int pos) const
{
    if (pos <= 0)
        return 0;
    const int line = FindLineAt(pos);
    return RangeSearch(paragraphs.GetCount(), line, [&](int i) { return ParagraphFirstLine(i); });
}

int CTextBody::FindColumnBlockAt(int pos) const
{
    if (pos < 0)
        return 0;
    return RangeSearch(columnBlocks.GetCount(), pos, [&](int i) { return columnBlocks.StartOf(i); });
}

BYTE CTextBody::FindColumnAt(int pos) const
{
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(pos)];
    const int count = std::min(b.Columns(), 6);
    if (count <= 1)
        return 0;
    const int line = FindLineAt(pos);
    for (int i = 1; i < count; ++i)
        if (b.firstLine[i] == -1 || b.firstLine[i] > line)
            return BYTE(i - 1);
    return BYTE(count - 1);
}

int CTextBody::FindFrameIndexAt(int pos) const
{
    const int block = FindColumnBlockAt(pos);
    // frameStarts holds column block indices, not text positions, hence the step through the
    // block.
    return RangeSearch(frameStarts.GetCount(), block, [&](int i) { return frameStarts[i]; });
}

int CTextBody::FindSectionAt(int pos) const
{
    if (!document || !document->GetSectionCount())
        return 0;
    if (kind == MainText) {
        if (pos < 0)
            return 0;
        return RangeSearch(document->GetSectionCount(), pos, [&](int i) { return document->GetSection(i).start; });
    }
    // This test relies on the header and footer kinds lying together in the enum, from FirstHeader
    // to EvenFooter.
    if (kind >= FirstHeader && kind <= EvenFooter)
        return document->FindSectionOfHeaderBody(this);
    // Frame, cell and footnote bodies: the section of the main text where their frame stands.
    CTextBody* main = document->GetMainBody();
    if (!main || main == this)
        return 0;
    // A note or a text frame follows the frame holding the position to its page.
    if ((kind == FootnoteBody || kind == FrameBody) && firstFrame) {
        CFrame* frame = GetChainFrame(std::max(0, FindFrameIndexAt(std::max(pos, 0))));
        int first = 0, end = 0;
        if (frame && main->GetFrameLines(CFrame::FirstPage(frame->GetPageRange(TRUE)), first, end))
            return main->FindSectionAt(main->lines[first].start);
    }
    // With no frame or page to go by, the section at the main text's caret is taken.
    return main->FindSectionAt(main->caretPos);
}

int CTextBody::FindShadeGroupOfLine(int line) const
{
    // The group's end is exclusive, so end - 1 is its last character and that character's line
    // still belongs to it. The first matching group wins.
    for (int i = 0; i < shadeGroups.GetCount(); ++i)
        if (FindLineAt(shadeGroups[i].start) <= line && line <= FindLineAt(shadeGroups[i].end - 1))
            return i;
    return -1;
}

int CTextBody::FindBorderGroupOfLine(int line, BOOL& firstLine) const
{
    firstLine = FALSE;
    for (int i = 0; i < borderGroups.GetCount(); ++i) {
        const int s = FindLineAt(borderGroups[i].start);
        // Here the line holding the end position is already outside the group, unlike in the shade
        // search.
        if (s <= line && line < FindLineAt(borderGroups[i].end)) {
            firstLine = line == s;
            return i;
        }
    }
    return -1;
}

const GFontStyle& CTextBody::ResolveFontStyle(SHORT style, BYTE named) const
{
    // A named style's number indexes the named styles, which give the font style's index;
    // otherwise the number is that index itself. The document must be set.
    return document->FontStyleAt(named ? document->NamedStyleAt(style).font : style);
}

const GParaStyle& CTextBody::ResolveParaStyle(SHORT style, BYTE named) const
{
    return document->ParaStyleAt(named ? document->NamedStyleAt(style).para : style);
}

const GFontStyle& CTextBody::GetFontStyleAt(int pos) const
{
    const CharRun& r = charRuns[FindCharRunAt(pos)];
    return ResolveFontStyle(r.style, r.named);
}

void CTextBody::SetPendingFontStyle(const GFontStyle& format, BOOL activate)
{
    pendingFormat = format;
    // Without activate only the format is stored, and pendingActive keeps the value it had.
    if (activate) {
        pendingFormat.CreateFonts(255);
        pendingActive = 1;
    }
}

void CTextBody::MarkRedrawDone(int start, int end)
{
    redraw.first = redraw.end = -1;
    // Drawn and pending selection are made equal, so no difference between them is left to draw.
    drawnSelStart = pendingSelStart = start;
    drawnSelEnd = pendingSelEnd = end;
    caretToDraw = -1;
    redrawPending = 0;
}

void CTextBody::AddRedrawLines(int endLine, int firstLine) { redraw.AddLines(endLine, firstLine); }

// Returns the position of the first character the system's ANSI code page cannot hold, or -1. The
// last three characters of the text are not tested.
int CTextBody::FindFirstUnencodableChar() const
{
    const int n = GetTextLength() - 3;
    for (int p = 0; p < n; ++p) {
        const char16_t ch = text[p];
        if (ch == 0 || ch == 1 || ch == 8 || ch == 9 || ch == 10 || ch == 12 || ch == 13)
            continue;
        // A surrogate pair is one character: both halves together or not at all.
        const int units = (ch >= 0xD800 && ch < 0xDC00 && p + 1 < n) ? 2 : 1;
        char out[8];
        BOOL lost = FALSE;
        // WC_NO_BEST_FIT_CHARS stops Windows from putting in a similar-looking character, which
        // would pass as encodable. A failed conversion counts as lost too.
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &text[p], units, out, sizeof out, nullptr, &lost) <= 0 ||
            lost)
            return p;
        p += units - 1;
    }
    return -1;
}

// TRUE means only that the body has text; title is filled just when the first word's paragraph has
// a heading style. "Intro text" in such a style gives "Intro". A caller must therefore test title
// as well.
BOOL CTextBody::GetHeadingTitle(CString& title) const
{
    title.Empty();
    const int n = GetTextLength() - 3;
    if (n <= 0)
        return FALSE;
    int i = 0;
    while (i < n && text[i] != 10 && text[i] != 13 && IsCharAlphaW(text[i]))
        ++i;
    if (!document)
        return TRUE;
    // The style of the paragraph the word ends in (a word ended by its paragraph mark would
    // otherwise take the next paragraph's style).
    const ParaRecord& para = paragraphs[std::clamp(FindParagraphAt(i), 0, paragraphs.GetCount() - 1)];
    if (!para.named)
        return TRUE;
    const std::u16string_view name = document->NamedStyleAt(para.style).Name();
    for (UINT id = 14784; id <= 14786; ++id) {
        CString heading;
        // A string that fails to load or is empty is passed over, so a style without a name cannot
        // match it.
        if (heading.LoadString(id) && !heading.IsEmpty() && name == std::u16string_view(heading.GetString())) {
            title = CString(std::u16string(&text[0], size_t(i)).c_str());
            break;
        }
    }
    return TRUE;
}
