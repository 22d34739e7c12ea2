/*
 * Turns 0-based cell positions into names such as "AB7" and back. Both writers share one letter
 * routine and use to_chars for the row number. The parser makes a single pass over the text and
 * stores its results at the very end, so a failed parse leaves the caller's values alone.
 */
#include "apps/qvcalc/model/sheet/CellName.h"

#include <charconv>

namespace {

// Column letters written backwards from end (room for 7: any int column); answers the first.
// A negative column has none.
template <typename Char>
Char* ColumnLetters(Char* end, int col)
{
    Char* p = end;
    // The letters have no zero digit, hence the n - 1 in both places. Column 27 starts as n = 28:
    // 27 % 26 gives B, 27 / 26 leaves 1, which gives A, so "AB".
    for (long long n = (long long)col + 1; n > 0; n = (n - 1) / 26)
        *--p = Char('A' + (n - 1) % 26);
    return p;
}

} // namespace

std::u16string CSCellName(int col, int row)
{
    char digits[16];
    const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, (long long)row + 1).ptr;
    char16_t letters[8];
    char16_t* const lettersEnd = letters + 8;
    std::u16string out(ColumnLetters(lettersEnd, col), lettersEnd);
    for (const char* d = digits; d != digitsEnd; ++d)
        out.push_back(char16_t(*d));
    return out;
}

void CSAppendCellName(std::string& out, int col, int row)
{
    char letters[8];
    out.append(ColumnLetters(letters + 8, col), letters + 8);
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, (long long)row + 1).ptr);
}

bool CSParseCellName(std::u16string_view text, int& col, int& row)
{
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    // The common name first: upper-case letters straight into digits.
    if (p != end && *p == u'$')
        ++p;
    int c = 0, letters = 0;
    for (; p != end; ++p) {
        const char16_t ch = *p;
        // The unsigned subtraction wraps for characters below the letter, so one comparison tests
        // both ends.
        const unsigned upper = unsigned(ch) - u'A', lower = unsigned(ch) - u'a';
        if (upper < 26)
            c = c * 26 + int(upper) + 1;
        else if (lower < 26)
            c = c * 26 + int(lower) + 1;
        else
            break;
        if (++letters > 3)
            return false;
    }
    if (p != end && *p == u'$')
        ++p;
    int r = 0, digits = 0;
    for (; p != end; ++p) {
        const unsigned d = unsigned(*p) - u'0';
        if (d > 9)
            return false;
        // The seven-digit limit keeps r within int.
        r = r * 10 + int(d);
        if (++digits > 7)
            return false;
    }
    if (letters == 0 || digits == 0 || r < 1)
        return false;
    col = c - 1;
    row = r - 1;
    return true;
}
