/*
 * Finds macros and With blocks in script text by running short token sequences over it, and
 * rewrites With statements on dotted objects as nested ones. Macro headers and ends are looked for
 * line by line, while the With search goes character by character and steps over string literals
 * and comments. A block's end is found by counting openers and closers up to one closer after
 * another. Results are offsets into the text passed in, so an insertion makes earlier ones stale
 * unless they are shifted, as the expansion does with its own.
 */
#include "libs/qvmcommon/parser/QVParser.h"

#include <memory>

IMPLEMENT_DYNCREATE(CBeginMacroPos, CQVObject)

CBeginMacroPos::CBeginMacroPos(int headerStart, int nameStart, int nameLength)
    : m_nHeaderStart(headerStart), m_nNameStart(nameStart), m_nNameLength(nameLength)
{
}
CBeginMacroPos::~CBeginMacroPos() = default;
void CBeginMacroPos::CopyClass(const CQVObject& source)
{
    const auto& o = static_cast<const CBeginMacroPos&>(source);
    m_nHeaderStart = o.m_nHeaderStart;
    m_nNameStart = o.m_nNameStart;
    m_nNameLength = o.m_nNameLength;
}

namespace {

// The grammar, shared by the live parsers and built by the first.
struct Grammar {
    CQVCompareToken visibility{1, 1, u"Private", u"Public", nullptr};
    CQVCompareToken isStatic{1, 1, u"Static", nullptr};
    CQVCompareToken sub{1, 1, u"Sub", nullptr};
    CQVCompareToken identifier{1, 1, TRUE};
    CQVCompareToken with{1, 1, u"With", nullptr};
    CQVCompareToken end{1, 1, u"End", nullptr};
    CQVCompareToken open{1, 1, u"(", nullptr};
    CQVCompareToken close{1, 1, u")", nullptr};
    CQVCompareToken dot{1, 1, u".", nullptr};
    CQVCompareToken blanks{1, 1023, u" ", u"\t", nullptr};
    // The sequences copy the tokens at construction, and members are initialised in declaration
    // order, so the tokens must stay declared above them.
    CQVParseSequence subName{&sub, &blanks, &identifier, nullptr};
    CQVParseSequence subSeq{&sub, &blanks, nullptr};
    CQVParseSequence withObject{&with, &blanks, &identifier, nullptr};
    CQVParseSequence endWith{&end, &blanks, &with, nullptr};
    CQVParseSequence endSub{&end, &blanks, &sub, nullptr};
    CQVParseSequence openSeq{&open, nullptr};
    CQVParseSequence closeSeq{&close, nullptr};
    CQVParseSequence dotSeq{&dot, nullptr};
};

// Exists only while g_parsers is above 0. G() dereferences it unchecked, so it may be used only
// while a parser is alive.
Grammar* g_grammar = nullptr;
int g_parsers = 0;

const Grammar& G() { return *g_grammar; }

// Compares addresses, so it recognises the shared sequences themselves and not copies of them. A
// bracket or dot may directly follow other characters, as in "a.b", whereas FindSequence tries
// word sequences only at its start or at white space.
bool AlwaysCandidate(const CQVParseSequence& seq)
{
    return &seq == &G().openSeq || &seq == &G().closeSeq || &seq == &G().dotSeq;
}

} // namespace

CQVParser::CQVParser()
{
    if (g_parsers++ == 0)
        g_grammar = new Grammar;
}

CQVParser::~CQVParser()
{
    if (--g_parsers == 0) {
        delete g_grammar;
        g_grammar = nullptr;
    }
}

// Takes the first line that begins with an optional Private or Public, an optional Static, then
// Sub and a name, in exactly that case. "Private Static Sub Foo()" from 0 gives header 0, name 19
// and length 3. All three outputs are -1 when nothing is found.
BOOL CQVParser::FindSubHeader(const CString& all, int start, int& headerStart, int& nameStart, int& nameLength) const
{
    headerStart = nameStart = nameLength = -1;
    if (start < 0 || start > all.GetLength())
        return FALSE;
    CString text = all.Mid(start);
    const Grammar& g = G();
    CString lineText;
    int ls = 0, le = 0;
    for (int line = 0; GetLineRange(text, line, lineText, ls, le) == 0; ++line) {
        int pos = ls;
        if (SkipSpaces(text, pos) < 0 || pos >= le)
            continue;
        int header = pos;
        int p = pos;
        if (g.visibility.Compare(text, p)) {
            if (!g.blanks.Compare(text, p))
                continue;
        } else {
            p = pos;
        }
        int q = p;
        if (g.isStatic.Compare(text, q)) {
            if (!g.blanks.Compare(text, q))
                continue;
            p = q;
        }
        // The comparisons run on the whole text and not on the line alone, hence the checks of p
        // against the line end.
        if (!g.subSeq.Compare(text, p) || p > le)
            continue;
        int name = p;
        if (SkipIdentifier(text, p) != 0 || p > le)
            continue;
        int length = p - name;
        if (length <= 0)
            continue;
        // Blanks before the bracket are optional, so the result is ignored. An opening bracket
        // must be closed with at most blanks between, so "Sub Foo" and "Sub Foo()" count but "Sub
        // Foo(x)" does not.
        int after = p;
        g.blanks.Compare(text, after);
        if (after < text.GetLength() && text[after] == u'(') {
            int r = after + 1;
            SkipSpaces(text, r);
            if (r >= text.GetLength() || text[r] != u')')
                continue;
        }
        headerStart = start + header;
        nameStart = start + name;
        nameLength = length;
        return TRUE;
    }
    return FALSE;
}

// Only an "End Sub" that comes first on its line counts. lineStart includes the indentation, and
// end lies just past "Sub", so a trailing comment is left out.
BOOL CQVParser::EndSubLine(const CString& all, int start, int& lineStart, int& end) const
{
    lineStart = end = -1;
    if (start < 0 || start > all.GetLength())
        return FALSE;
    CString text = all.Mid(start);
    CString lineText;
    int ls = 0, le = 0;
    for (int line = 0; GetLineRange(text, line, lineText, ls, le) == 0; ++line) {
        int pos = ls;
        if (SkipSpaces(text, pos) < 0 || pos >= le)
            continue;
        int p = pos;
        if (G().endSub.Compare(text, p) && p <= le) {
            lineStart = start + ls;
            end = start + p;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CQVParser::FindEndSub(const CString& text, int start, int& end) const
{
    int lineStart = 0;
    return EndSubLine(text, start, lineStart, end);
}

BOOL CQVParser::FindEndSubLine(const CString& text, int start, int& lineStart, int& length) const
{
    int end = -1;
    if (!EndSubLine(text, start, lineStart, end))
        return FALSE;
    // Counts from the start of the line: "  End Sub" gives 9.
    length = end - lineStart;
    return TRUE;
}

BOOL CQVParser::FindNextMacro(const CString& text, int start, int& headerStart, int& nameStart, int& nameLength,
                              int& end) const
{
    end = -1;
    // The end is searched from the name onward, so an "End Sub" standing before the header is not
    // taken.
    if (FindSubHeader(text, start, headerStart, nameStart, nameLength) && FindEndSub(text, nameStart, end))
        return TRUE;
    headerStart = nameStart = nameLength = end = -1;
    return FALSE;
}

BOOL CQVParser::GetMacroPositions(const CString& text, CQVArray& positions) const
{
    BOOL found = FALSE;
    int from = 0;
    int h = 0, n = 0, l = 0, e = 0;
    // Entries are appended to what positions already holds. Each round resumes just past the last
    // "End Sub", so the walk always moves forward.
    while (FindNextMacro(text, from, h, n, l, e)) {
        positions.Add(new CBeginMacroPos(h, n, l));
        found = TRUE;
        from = e;
    }
    // A header without "End Sub" ends the walk; it is listed so that it can be reported.
    if (FindSubHeader(text, from, h, n, l)) {
        positions.Add(new CBeginMacroPos(h, n, l));
        found = TRUE;
    }
    return found;
}

// Returns the first match in the range, with matchStart past any blanks skipped: "x With y"
// searched from 0 for a With statement gives 2 and 8. A limit beyond the text is cut to its
// length.
BOOL CQVParser::FindSequence(const CString& text, const CQVParseSequence& seq, int from, int to, int& matchStart,
                             int& matchEnd) const
{
    matchStart = matchEnd = -1;
    int n = text.GetLength();
    if (to > n)
        to = n;
    bool always = AlwaysCandidate(seq);
    int cursor = from;
    while (cursor >= 0 && cursor < to) {
        char16_t c = text[cursor];
        if (c == u'"') {
            int p = cursor;
            // A literal that cannot be skipped ends the whole search, not just this step.
            if (SkipStringLiteral(text, p) != 0)
                return FALSE;
            cursor = p;
            continue;
        }
        if (c == u'\'') {
            int p = cursor;
            SkipComment(text, p);
            // Moves at least one character, so the loop cannot stall.
            cursor = p > cursor ? p : cursor + 1;
            continue;
        }
        bool candidate = always || cursor == from || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        if (!candidate) {
            ++cursor;
            continue;
        }
        int p = cursor;
        SkipSpaces(text, p);
        int s = p;
        if (seq.Compare(text, p)) {
            matchStart = s;
            matchEnd = p;
            if (p <= to)
                return TRUE;
            // A match that starts in range but runs past the limit ends the search as not found.
            matchStart = matchEnd = -1;
            return FALSE;
        }
        ++cursor;
    }
    return FALSE;
}

// Counts matches that do not overlap. Unlike FindSequence, it does not cut a limit beyond the text
// but returns 0.
int CQVParser::CountSequence(const CString& text, const CQVParseSequence& seq, int from, int to) const
{
    int n = text.GetLength();
    if (from >= n || to > n || to < from)
        return 0;
    int count = 0;
    int s = 0, e = 0;
    while (FindSequence(text, seq, from, to, s, e)) {
        ++count;
        // A match that consumed nothing would otherwise repeat forever.
        if (e <= from)
            break;
        from = e;
    }
    return count;
}

// A positive difference means more openers than closers in the range.
BOOL CQVParser::IsBalanced(const CString& text, const CQVParseSequence& opener, const CQVParseSequence& closer,
                           int from, int to, int& difference) const
{
    difference = CountSequence(text, opener, from, to) - CountSequence(text, closer, from, to);
    return difference == 0;
}

// Tries each closer after the opener until the counts from the start agree. In "(a(b)c)" the
// closer ending at 5 leaves 2 against 1, the one ending at 7 gives 2 against 2, so end is 7. When
// no closer balances, difference keeps the last count.
BOOL CQVParser::FindBlockEnd(const CString& text, const CQVParseSequence& opener, const CQVParseSequence& closer,
                             int from, int& end, int& difference) const
{
    end = -1;
    difference = 0;
    int p = from;
    SkipSpaces(text, p);
    if (!opener.Compare(text, p))
        return FALSE;
    int s = 0, e = 0;
    if (!FindSequence(text, closer, p, text.GetLength(), s, e))
        return FALSE;
    for (;;) {
        if (IsBalanced(text, opener, closer, from, e, difference)) {
            end = e;
            return TRUE;
        }
        int ns = 0, ne = 0;
        if (!FindSequence(text, closer, e, text.GetLength(), ns, ne) || ne <= e)
            return FALSE;
        e = ne;
    }
}

// Leaves pos alone when there is no bracket there or it is never balanced.
void CQVParser::SkipParenthesised(const CString& text, int& pos) const
{
    if (pos < text.GetLength() && text[pos] == u'(') {
        int end = -1, diff = 0;
        if (FindBlockEnd(text, G().openSeq, G().closeSeq, pos, end, diff))
            pos = end;
    }
}

BOOL CQVParser::FindWithBlock(const CString& text, int from, int& statementStart, int& objectPos, int& blockEnd) const
{
    int s = 0, e = 0;
    int cursor = from;
    while (FindSequence(text, G().withObject, cursor, text.GetLength(), s, e)) {
        int after = s + 4; // "With"
        if (after < text.GetLength() && (text[after] == u' ' || text[after] == u'\t')) {
            int obj = after;
            SkipSpaces(text, obj);
            int end = -1, diff = 0;
            if (FindBlockEnd(text, G().withObject, G().endWith, s, end, diff)) {
                statementStart = s;
                objectPos = obj;
                blockEnd = end;
                return TRUE;
            }
        }
        // A With that has no balancing end is passed over, so a complete block nested inside it
        // can still be found.
        cursor = e > cursor ? e : cursor + 1;
    }
    return FALSE;
}

BOOL CQVParser::HasDottedWithTarget(const CString& text, int objectPos, int blockEnd) const
{
    int p = objectPos;
    if (SkipSpaces(text, p) < 0)
        return FALSE;
    // After a split the target begins with the dot of the member, as in ".b.c"; that dot must not
    // count as a further level.
    if (text[p] == u'.')
        ++p;
    if (SkipIdentifier(text, p) != 0)
        return FALSE;
    SkipParenthesised(text, p);
    return p < text.GetLength() && text[p] == u'.' && p <= blockEnd;
}

// Splits off one level per round: "With a.b.c" becomes With a, With .b and With .c, each added
// With getting its own End With after the block.
BOOL CQVParser::ExpandWithStatements(CString& text, std::vector<int>* insertedBreaks) const
{
    static const CString kInner = u"\r\n With ";
    static const CString kEnd = u"\r\n End With ";
    BOOL changed = FALSE;
    int from = 0;
    int statement = 0, objectPos = 0, blockEnd = 0;
    // Keeps the recorded offsets valid for the current text: breaks at or behind the insertion
    // move by its length before the new one is added. Each inserted string holds exactly one line
    // break, so one entry per insertion is enough.
    auto note = [&](int at, int length) {
        if (!insertedBreaks)
            return;
        for (int& b : *insertedBreaks)
            if (b >= at)
                b += length;
        insertedBreaks->push_back(at);
    };
    while (FindWithBlock(text, from, statement, objectPos, blockEnd)) {
        while (HasDottedWithTarget(text, objectPos, blockEnd)) {
            int s = 0, e = 0;
            // Starting one past the target skips its leading dot, which would otherwise be split
            // again.
            if (!FindSequence(text, G().dotSeq, objectPos + 1, blockEnd, s, e))
                break;
            text.Insert(s, kInner);
            note(s, kInner.GetLength());
            // The block has grown by the inner With, so its end must move before the End With is
            // inserted there. Adding that length too puts the next End With behind this one.
            blockEnd += kInner.GetLength();
            text.Insert(blockEnd, kEnd);
            note(blockEnd, kEnd.GetLength());
            objectPos = s + kInner.GetLength();
            blockEnd += kEnd.GetLength();
            changed = TRUE;
        }
        if (objectPos <= from)
            objectPos = from + 1;
        // Goes on inside the block rather than behind it, so nested With statements are expanded
        // too.
        from = objectPos;
    }
    return changed;
}

int CQVParser::MapExpandedLine(const CString& expanded, const std::vector<int>& insertedBreaks, int line)
{
    int start = 0;
    for (int i = 0; i < line; ++i) {
        int lf = expanded.Find(u'\n', start);
        if (lf < 0)
            break;
        start = lf + 1;
    }
    int before = 0;
    for (int b : insertedBreaks)
        if (b < start)
            ++before;
    return line - before;
}
