/*
 * Moves a caller's position through macro text one token at a time and reports by return code what
 * was found. No state is kept between calls: the position belongs to the caller and must not be
 * negative. A skipper whose kind of token does not start at the position returns 1 and leaves it
 * there, so several can be tried in turn at one place.
 */
#include "libs/qvmcommon/parser/StringProcessor.h"

#include <cwctype>

CStringProcessor::~CStringProcessor() = default;

namespace {
// Carriage return and line feed count as spaces too, so skipping spaces can carry the position
// onto a later line.
bool IsSpace(char16_t c) { return std::iswspace(wint_t(c)) != 0; }
} // namespace

int CStringProcessor::SkipSpaces(const CString& text, int& pos)
{
    int n = text.GetLength();
    if (pos >= n)
        return -1;
    if (!IsSpace(text[pos]))
        return 1;
    while (pos < n && IsSpace(text[pos]))
        ++pos;
    return pos >= n ? -1 : 0;
}

int CStringProcessor::SkipComment(const CString& text, int& pos)
{
    int n = text.GetLength();
    if (pos >= n)
        return -1;
    if (text[pos] != u'\'')
        return 1;
    int crlf = text.Find(u"\r\n", pos);
    if (crlf < 0) {
        pos = n;
        return -1;
    }
    // The position stops on the CR, leaving the line break for the caller to see.
    pos = crlf;
    return 0;
}

int CStringProcessor::SkipStringLiteral(const CString& text, int& pos)
{
    int n = text.GetLength();
    if (pos >= n)
        return -1;
    if (text[pos] != u'"')
        return 1;
    if (pos + 1 >= n)
        return 2;
    // The search starts after the opening quote. On result 2 the position still stands on that
    // quote.
    int close = text.Find(u'"', pos + 1);
    if (close < 0)
        return 2;
    if (close + 1 < n && text[close + 1] == u'"') {
        close = text.Find(u'"', close + 2);
        if (close < 0)
            return 2;
    }
    pos = close + 1;
    return 0;
}

int CStringProcessor::GetLineRange(const CString& text, int line, CString& lineText, int& start, int& end)
{
    int b = 0;
    for (int i = 0; i < line; ++i) {
        int crlf = text.Find(u"\r\n", b);
        if (crlf < 0) {
            lineText.Empty();
            start = -1;
            end = -1;
            return -1;
        }
        b = crlf + 2;
    }
    int crlf = text.Find(u"\r\n", b);
    start = b;
    end = crlf < 0 ? text.GetLength() : crlf;
    lineText = text.Mid(start, end - start);
    return 0;
}

int CStringProcessor::SkipToAnyOf(const CString& text, int& pos, LPCTSTR charSet)
{
    int n = text.GetLength();
    for (; pos < n; ++pos) {
        for (const char16_t* c = charSet; c && *c; ++c)
            if (text[pos] == *c)
                return 0;
    }
    pos = n;
    return -1;
}

bool CStringProcessor::IsDelimiter(char16_t c)
{
    switch (c) {
    case u' ': case u'\'': case u'(': case u')': case u'*': case u'&': case u'^': case u'%': case u'$':
    case u'#': case u'@': case u'!': case u'~': case u'"': case u';': case u':': case u'>': case u'<':
    case u'.': case u',': case u'/': case u'?': case u'\\': case u'=': case u'-': case u'+': case u'[':
    case u']': case u'{': case u'}': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r':
        return true;
    default:
        return false;
    }
}

int CStringProcessor::SkipIdentifier(const CString& text, int& pos)
{
    int n = text.GetLength();
    if (pos >= n)
        return -1;
    char16_t c = text[pos];
    // A digit may follow but not start a name: "a1" is skipped whole, while "1a" gives 1.
    bool start = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'.';
    if (!start)
        return 1;
    // A name that runs up to the end of the text is complete although the result is -1.
    while (pos < n && !IsDelimiter(text[pos]))
        ++pos;
    return pos >= n ? -1 : 0;
}
