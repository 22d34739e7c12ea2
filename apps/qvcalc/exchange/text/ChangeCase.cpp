#include "apps/qvcalc/exchange/text/ChangeCase.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char16_t kWordSeparators[] = {
    u'\x0001', u' ', u'\t', u'\n', u'-', u';', u',', u':', u'+', u'>', u'<', u' ', u'.', u'?',
    u'!',      u'\\', u'/', u'|', u'~', u'=', u'{', u'}', u'(', u')', u'[', u']', u'`', u'@',
    u'#',      u'$', u'%', u'^', u'&', u'*', u'\x201C', u'\x2018', u'\x00AB', u'\x2019', u'\x201D', u'\x201A', u'\x201E', u'\r'};
constexpr char16_t kSentenceEnds[] = {u'\x0001', u'.', u'?', u'!', u'\r'};

template <size_t N>
bool In(const char16_t (&table)[N], char16_t c)
{
    return std::find(std::begin(table), std::end(table), c) != std::end(table);
}

bool IsLetter(char16_t c)
{
    return IsCharAlphaW(c) != FALSE;
}
bool IsUpper(char16_t c)
{
    return IsCharAlphaW(c) && IsCharUpperW(c);
}
bool IsLower(char16_t c)
{
    return IsCharAlphaW(c) && IsCharLowerW(c);
}
char16_t Upper(char16_t c)
{
    return qvwin::ToUpper(c);
}
char16_t Lower(char16_t c)
{
    return qvwin::ToLower(c);
}

// The letter at `at` opens a sentence: the start, or walking back over blanks the first other
// character ends a sentence (a CR ends one itself).
bool SentenceStart(const char16_t* text, int at)
{
    for (int i = at - 1; i >= 0; --i) {
        if (In(kSentenceEnds, text[i]))
            return true;
        if (!qvwin::IsSpace(text[i]))
            return false;
    }
    return true;
}

} // namespace

void ConvertLetters(char16_t* text, int length, bool (*test)(char16_t), char16_t (*conversion)(char16_t))
{
    for (int i = 0; text && i < length; ++i)
        if (IsLetter(text[i]) && test(text[i]))
            text[i] = conversion(text[i]);
}

void ToggleCase(char16_t* text, int length)
{
    for (int i = 0; text && i < length; ++i)
        if (IsLetter(text[i]))
            text[i] = IsLower(text[i]) ? Upper(text[i]) : Lower(text[i]);
}

void TitleCase(char16_t* text, int length)
{
    for (int i = 0; text && i < length; ++i)
        if (IsLetter(text[i]))
            text[i] = i == 0 || In(kWordSeparators, text[i - 1]) ? Upper(text[i]) : Lower(text[i]);
}

void SentenceCase(char16_t* text, int length)
{
    for (int i = 0; text && i < length; ++i) {
        if (!IsLetter(text[i]))
            continue;
        const bool start = SentenceStart(text, i);
        if (start && IsLower(text[i]))
            text[i] = Upper(text[i]);
        else if (!start && IsUpper(text[i]))
            text[i] = Lower(text[i]);
    }
}

void ChangeTextCase(std::u16string& text, int commandCase)
{
    const int length = int(std::min<size_t>(text.size(), 0x7FFFFFFF));
    switch (commandCase) {
    case 0: SentenceCase(text.data(), length); break;
    case 1: ConvertLetters(text.data(), length, IsUpper, Lower); break;
    case 2: ConvertLetters(text.data(), length, IsLower, Upper); break;
    case 3: TitleCase(text.data(), length); break;
    case 4: ToggleCase(text.data(), length); break;
    default: break;
    }
}
