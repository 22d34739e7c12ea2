#include "apps/qvcalc/model/cells/SimpleTextProvider.h"

#include "platform/win/WString.h"

#include <algorithm>

namespace {

constexpr size_t kMaxWord = 4096;

bool IsSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDFFF;
}

// What iswpunct answers: a printable unit that is neither a letter, a digit nor white space.
// Surrogate halves and combining marks belong to the word they sit in.
bool IsPunct(char16_t ch)
{
    if (ch < 0x21 || (ch >= 0x7F && ch <= 0xA0) || IsSurrogate(ch) || (ch >= 0x0300 && ch <= 0x036F))
        return false;
    return !IsCharAlphaNumericW(ch) && !qvwin::IsSpace(ch);
}

bool IsBreak(char16_t ch)
{
    return IsPunct(ch) || qvwin::IsSpace(ch);
}

} // namespace

CSSimpleTextProvider::CSSimpleTextProvider(std::u16string text) : m_text(std::move(text)) {}

CSSimpleTextProvider::~CSSimpleTextProvider() = default;

void CSSimpleTextProvider::Reset(std::u16string text)
{
    m_text = std::move(text);
    m_pos = 0;
    m_wordStart = 0;
}

int CSSimpleTextProvider::GetNextWord(SpellItem& item)
{
    if (m_text.empty())
        return 1;
    // The text ends at its first NUL, as a C string would: nothing after it is ever a word.
    const size_t end = std::min(m_text.find(u'\0'), m_text.size());
    while (m_pos < end && IsBreak(m_text[m_pos]))
        ++m_pos;
    if (m_pos >= end) {
        m_pos = 0;
        m_wordStart = 0;
        return 1;
    }
    m_wordStart = m_pos;
    while (m_pos < end && m_pos - m_wordStart < kMaxWord && !IsBreak(m_text[m_pos]))
        ++m_pos;
    m_word = m_text.substr(m_wordStart, m_pos - m_wordStart);
    item.text = m_word.c_str();
    return 0;
}

bool CSSimpleTextProvider::ReplaceWord(const SpellItem& replacement)
{
    const std::u16string with = replacement.text ? std::u16string(replacement.text) : std::u16string();
    const size_t from = std::min(m_wordStart, m_text.size());
    const size_t to = std::clamp(m_pos, from, m_text.size());
    m_text.replace(from, to - from, with);
    m_pos = from + with.size();
    return true;
}
