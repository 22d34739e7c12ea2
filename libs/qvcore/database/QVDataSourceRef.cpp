/*
 * Takes apart and rebuilds the item text of a data reference, in which table, sort, filter, field
 * and record are joined by exclamation marks, while the path is the reference's name. The replace
 * functions read the parts, swap one and write the whole text back through Rebuild; comparison
 * works part by part under a mask. BreakLines stands apart: it wraps text to a width measured on a
 * device context.
 */
#include "libs/qvcore/database/QVDataSourceRef.h"

#include "platform/mfcui/Dc.h"
#include "support/qvcells/Ref.h"
#include "support/qvdbcommon/DBCommon.h"

#include <cwctype>

namespace qvdsref {

namespace {

CString Str(const cells::CCText& t) { return CString(std::u16string(t.view()).c_str()); }

bool IsWordChar(char16_t c)
{
    // From 0xC0 up to 0x2000 everything counts as a word character except the multiplication and
    // division signs. Characters from 0x2000 on do not, so BreakLines may split runs of them
    // anywhere.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

} // namespace

CString GetPath(const CCRemoteRef& ref) { return Str(ref.GetName()); }

CString GetText(const CCRemoteRef& ref) { return Str(ref.GetItem()); }

CString GetComponent(const CCRemoteRef& ref, int n)
{
    if (n < 0 || n > 4)
        return CString();
    std::u16string_view rest = ref.GetItem().view();
    for (int i = 0;; ++i) {
        const size_t bang = rest.find(u'!');
        // With "T!!!City!3", part 0 is "T", part 1 is empty and part 4 is "3". A part beyond the
        // last mark comes back empty, just like one left blank.
        if (i == n)
            return CString(std::u16string(rest.substr(0, bang == std::u16string_view::npos ? rest.size() : bang)).c_str());
        if (bang == std::u16string_view::npos || i == 4)
            return CString();
        rest.remove_prefix(bang + 1);
    }
}

// Gives the zero-based record, or -1 when the part is blank, and throws CQVBadRecordNumber for
// anything unusable, so callers must handle both outcomes.
int GetRecordIndex(const CCRemoteRef& ref)
{
    CString rec = GetComponent(ref, record);
    rec.Trim();
    if (rec.IsEmpty())
        return -1;
    long long value = 0;
    bool digits = false;
    bool negative = false;
    for (int i = 0; i < rec.GetLength(); ++i) {
        const char16_t c = rec[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            value = value * 10 + (c - u'0');
            // Tested after each digit, so value stays far below the range of long long however
            // many digits follow.
            if (value > 0x7FFFFFFF)
                throw CQVBadRecordNumber();
        } else if (c == u'-' && !digits) {
            // Each leading minus flips the sign: "--5" passes as 5 and gives index 4, while "-5"
            // is rejected at the end. Blanks are skipped even between digits, so "1 2" reads as
            // 12.
            negative = !negative;
        } else if (c != u' ' && c != u'\t') {
            throw CQVBadRecordNumber();
        }
    }
    if (!digits || negative || value < 1)
        throw CQVBadRecordNumber();
    return int(value - 1);
}

void Rebuild(CCRemoteRef& ref, const CString& tableName, const CString& sortText, const CString& filterText,
             const CString& fieldName, int recordIndex)
{
    // The first two marks are written even around empty parts, which keeps table, sort and filter
    // in their places. Table T, field City and index 2 give "T!!!City!3".
    CString text = tableName + u"!" + sortText + u"!" + filterText;
    if (!fieldName.IsEmpty())
        text += u"!" + fieldName;
    if (recordIndex != -1) {
        CString n;
        n.Format(u"%d", recordIndex + 1);
        text += u"!" + n;
    }
    ref.Set(ref.GetName().view(), std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

void ReplaceSort(CCRemoteRef& ref, const CString& sortText)
{
    // The record is read before anything is written, so a malformed one leaves the reference
    // unchanged. A missing one passes through as -1 and stays missing.
    int rec;
    try {
        rec = GetRecordIndex(ref);
    } catch (const CQVBadRecordNumber&) {
        return;
    }
    Rebuild(ref, GetTable(ref), sortText, GetFilter(ref), GetFieldName(ref), rec);
}

void ReplaceFilter(CCRemoteRef& ref, const CString& filterText)
{
    int rec;
    try {
        rec = GetRecordIndex(ref);
    } catch (const CQVBadRecordNumber&) {
        return;
    }
    Rebuild(ref, GetTable(ref), GetSort(ref), filterText, GetFieldName(ref), rec);
}

BOOL CompareParts(const CCRemoteRef& a, const CCRemoteRef& b, UINT mask)
{
    if ((mask & partPath) && GetPath(a) != GetPath(b))
        return FALSE;
    // The order must follow the component numbers, since i selects both the mask bit and the part.
    const int parts[] = {partTable, partSort, partFilter, partField};
    for (int i = 0; i < 4; ++i)
        if ((mask & UINT(parts[i])) && GetComponent(a, i) != GetComponent(b, i))
            return FALSE;
    // Records are compared as numbers, so "3" equals " 3" and two missing ones match. A malformed
    // record matches nothing, not even itself.
    if (mask & partRecord) {
        try {
            if (GetRecordIndex(a) != GetRecordIndex(b))
                return FALSE;
        } catch (const CQVBadRecordNumber&) {
            return FALSE;
        }
    }
    return TRUE;
}

// The test is an actual attempt to open; a refusal and an exception both count as no.
BOOL IsDatabase(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    try {
        CBCommonDBInfo db(nullptr, nullptr);
        if (!db.OpenDatabase(path, 0, 1, 1, u";pwd="))
            return FALSE;
        db.CloseDatabase();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Fills each line with as many tokens as fit and joins the lines with newlines. Without a device
// context or a positive width the text is left alone.
void BreakLines(CString& text, CDC* pDC, int width)
{
    if (width <= 0 || !pDC)
        return;
    const std::u16string src(text.GetString(), size_t(text.GetLength()));
    // Tokens alternate between a run of letters and digits and a run of other characters.
    std::vector<std::u16string> tokens;
    // "ab, cd" becomes "ab", ", " and "cd". Since a token is all of one kind, its first character
    // later tells which.
    for (size_t i = 0; i < src.size();) {
        const bool word = IsWordChar(src[i]);
        size_t j = i;
        while (j < src.size() && IsWordChar(src[j]) == word)
            ++j;
        tokens.push_back(src.substr(i, j - i));
        i = j;
    }
    auto extent = [pDC](const std::u16string& s) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC, s.c_str(), int(s.size()), &size);
        return int(size.cx);
    };
    std::u16string out;
    size_t next = 0;
    std::u16string carry; // characters given back to the text
    // Every pass keeps at least one character on its line, so the loop ends even when the width is
    // smaller than a single character.
    while (next < tokens.size() || !carry.empty()) {
        std::u16string line;
        std::vector<std::u16string> parts;
        // The line grows token by token until it reaches the width or the text ends.
        while (next < tokens.size() || !carry.empty()) {
            std::u16string tok;
            if (!carry.empty()) {
                tok = carry;
                carry.clear();
            } else {
                tok = tokens[next++];
            }
            parts.push_back(tok);
            line += tok;
            // A line exactly as wide as the limit stops here and is kept whole; only a wider one
            // is cut below.
            if (extent(line) >= width)
                break;
        }
        if (extent(line) > width) {
            const std::u16string& last = parts.back();
            // A word moves down whole only if something precedes it on the line. Alone and too
            // wide, it is split by characters, as are runs of other characters.
            if (parts.size() > 1 && !last.empty() && IsWordChar(last[0])) {
                // The word starts the next line.
                line.resize(line.size() - last.size());
                carry = last;
            } else {
                // Characters go back from the end until the line fits; a line keeps at least
                // one. The extent grows with the length, so the longest fitting length is
                // found by halving.
                size_t lo = 1, hi = line.size();
                while (lo < hi) {
                    // Rounding up is needed: with lo 4 and hi 5, rounding down would give 4 again
                    // and never finish.
                    const size_t mid = (lo + hi + 1) / 2;
                    if (extent(line.substr(0, mid)) <= width)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                // The line fitted before its last token was added, so the cut falls inside that
                // token and the carry is still all of one kind.
                carry = line.substr(lo);
                line.resize(lo);
            }
        }
        out += line;
        // Added only when more text follows, so the result gains no newline at its end.
        if (next < tokens.size() || !carry.empty())
            out += u'\n';
    }
    text = out.c_str();
}

} // namespace qvdsref
