// Replacing a found match and the exact-text search.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/ScriptFont.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <cwctype>
#include <vector>

// A position outside the text counts as no word character, so callers may probe pos - 1 or the end
// without a check of their own. East Asian characters are turned down before the alphanumeric
// test, which would otherwise accept them and join a whole run into one word. Codes 39 and 8217
// are the straight and the curly apostrophe, so "don't" stays one word.
BOOL CTextBody::IsWordCharAt(int pos) const
{
    if (pos < 0 || pos >= GetTextLength())
        return FALSE;
    const char16_t c = text[pos];
    if (IsEastAsianChar(c))
        return FALSE;
    if (IsCharAlphaNumericW(c) || c == 39 || c == 8217)
        return TRUE;
    // Without a proofing language no spelling splits numbers and codes: 3.5%, A-4, $*.
    return CWOptions::Get().m_nSpellLanguage == -1 && std::u16string_view(u"-.%*$").find(c) != std::u16string_view::npos;
}

namespace {

// Gives the half-open range [start, end) around pos by walking back while the previous character
// counts, then forward from that start. A pos just behind a run still finds it: in "ab cd", pos 2
// is the space, start walks back to 0 and end stops at 2. With no counting character on either
// side the range is empty at pos.
template <class Test>
void BoundsBy(const CTextBody& body, int pos, int& start, int& end, Test counts)
{
    // The text closes with three characters, a paragraph mark, a form feed and a null, so L is the
    // place of the final mark. A pos there or beyond gives an empty range at L, even directly
    // behind a word.
    const int L = body.GetTextLength() - 3;
    if (pos >= L) {
        start = end = L;
        return;
    }
    start = std::max(0, pos);
    while (start > 0 && counts(start - 1))
        --start;
    end = start;
    while (end < L && counts(end))
        ++end;
}

} // namespace

void CTextBody::GetWordBounds(int pos, int& start, int& end) const
{
    BoundsBy(*this, pos, start, end, [this](int p) { return IsWordCharAt(p) != FALSE; });
}

void CTextBody::GetNonSpaceBounds(int pos, int& start, int& end) const
{
    BoundsBy(*this, pos, start, end, [this](int p) { return !std::iswspace(wint_t(text[p])); });
}

// A word that begins exactly at pos is returned itself; only a pos inside a word skips the rest of
// it first. In "ab cd", pos 1 moves to 2, then to 3, and gives 3 to 5, and pos 3 gives the same.
// Starting at or behind the final mark yields -1 for both, whereas running out of words on the way
// yields an empty range at that mark.
void CTextBody::GetNextWordBounds(int pos, int& start, int& end) const
{
    const int L = GetTextLength() - 3;
    if (pos >= L) {
        start = end = -1;
        return;
    }
    pos = std::max(0, pos);
    if (pos > 0 && IsWordCharAt(pos) && IsWordCharAt(pos - 1))
        while (pos < L && IsWordCharAt(pos))
            ++pos;
    while (pos < L && !IsWordCharAt(pos))
        ++pos;
    GetWordBounds(pos, start, end);
}

std::u16string CTextBody::GetWordAtCaret() const
{
    int start = 0, end = 0;
    GetWordBounds(caretPos, start, end);
    return GetTextRange(start, end);
}

// Compares code units exactly, with no case folding, and returns the first match that begins at or
// after start, or -1. An empty pattern, one above 127 units and one longer than the text find
// nothing.
int CTextBody::FindText(int start, std::u16string_view pattern) const
{
    const int m = int(pattern.size());
    const int length = GetTextLength();
    if (m == 0 || m > 127 || length - 3 < 1 || length - 3 < m)
        return -1;
    // Knuth-Morris-Pratt: the prefix function of the pattern, then one pass over the text.
    std::vector<int> prefix(size_t(m), 0);
    // prefix[i] is the length of the longest proper prefix of the pattern that also ends at i:
    // "abab" gives 0, 0, 1, 2.
    for (int i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[size_t(i)] != pattern[size_t(k)])
            k = prefix[size_t(k - 1)];
        if (pattern[size_t(i)] == pattern[size_t(k)])
            ++k;
        prefix[size_t(i)] = k;
    }
    const int lastStart = length - 2 - m;
    for (int i = std::max(0, start), k = 0; i < length - 2; ++i) {
        // After a mismatch only k falls back, while i never does, so the scan stays linear in the
        // text.
        while (k > 0 && text[i] != pattern[size_t(k)])
            k = prefix[size_t(k - 1)];
        if (text[i] == pattern[size_t(k)])
            ++k;
        if (k == m) {
            const int at = i - m + 1;
            return at <= lastStart ? at : -1;
        }
    }
    return -1;
}

// start and end are updated to the range that now holds the result, which smart spacing may have
// moved or widened, so a caller has to go on from the new values.
void CTextBody::ReplaceMatch(const ReplaceRequest& request, int& start, int& end)
{
    const int last0 = GetTextLength() - 3;
    start = std::clamp(start, 0, last0);
    end = std::clamp(end, start, last0);
    if (document)
        document->LockLayout(0);
    const bool smart = CWOptions::Get().m_nSmartCutPaste != 0;
    const std::u16string replacement = request.text.substr(0, 256);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle before;
    // The style is read before the deletion, since the matched characters that carry it are gone
    // afterwards.
    GetRangeFontStyle(start, end, style, named, before);
    // An empty replacement with a format requested keeps the match and only formats it; without a
    // format it deletes the match.
    const bool formatOnly = replacement.empty() && (request.replaceCharFormat || request.replaceParaFormat);
    if (!formatOnly) {
        caretPos = selStart = selEnd = start;
        int last = end - 1;
        // Spaces on both sides are taken into the deletion, then one is given back. In "a foo b"
        // the match 2 to 5 grows to 1 to 6, start returns to 2, and "a b" remains.
        if (smart) {
            const int limit = GetTextLength() - 3;
            bool lastMoved = false, startMoved = false;
            while (last + 1 < limit && text[last + 1] == u' ') {
                ++last;
                lastMoved = true;
            }
            while (start > 0 && text[start - 1] == u' ') {
                --start;
                startMoved = true;
            }
            // One space stays between the neighbours.
            if (startMoved)
                ++start;
            else if (lastMoved)
                --last;
        }
        if (last + 1 > start)
            DeleteRange(start, last + 1, FALSE);
        end = start;
    }
    if (!replacement.empty()) {
        InsertText(start, replacement, nullptr, FALSE);
        end = start + int(replacement.size());
        if (smart) {
            auto isSpace = [](char16_t c) { return c == u' '; };
            // Deletion may have left the new text touching a neighbour, so a space is added where
            // two visible characters meet. Replacing "foo" by "x" in "a foo b" passes through "a
            // xb", and the second test below restores "a x b". Codes up to 13, such as paragraph
            // marks, get no space beside them, and neither does punctuation that follows.
            if (start > 0 && text[start] > 13 && text[start - 1] > 13 && !isSpace(text[start]) &&
                !isSpace(text[start - 1]) && IsWordCharAt(start)) {
                InsertText(start, u" ", nullptr, FALSE);
                ++end;
            }
            const int limit = GetTextLength() - 3;
            if (end != limit && end > 0 && !std::iswpunct(wint_t(text[end])) && !isSpace(text[end]) &&
                !isSpace(text[end - 1]) && text[end] > 13 && text[end - 1] > 13 && IsWordCharAt(end - 1)) {
                InsertText(end, u" ", nullptr, FALSE);
                ++end;
            }
        }
        selStart = start;
        selEnd = caretPos = end;
    }
    if (!request.replaceCharFormat) {
        if (end > start)
            ApplyFontStyle(start, end, before);
    } else if (!request.charStyleName.empty()) {
        // A style name wins over an explicit format, here and for paragraphs below.
        ApplyFontStyleByName(request.charStyleName, start, end);
    } else if (request.charFormat) {
        ApplyFontStyle(start, end, *request.charFormat);
    }
    if (request.replaceParaFormat) {
        if (!request.paraStyleName.empty())
            ApplyParaStyleByName(request.paraStyleName, start, end);
        else if (request.paraFormat)
            SetParaFormat(start, end, *request.paraFormat);
    }
    // An empty replacement still lays out the character at its place.
    ReformatRange(start, std::max(end, start + 1), FALSE, FALSE, TRUE);
    // Pairs with the LockLayout(0) at the top; a return added between the two would skip this
    // call.
    if (document)
        document->LockLayout(1);
}
