#include "apps/qvwrite/fields/TextExpression.h"

#include "apps/qvwrite/fields/DocRegText.h"
#include "libs/qvcore/textfind/LiteralFinder.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"

#include <memory>

using namespace textFRG;

namespace {

// The character of a code that stands for one; 0 for the wildcards and objects.
char16_t CharacterOfCode(int code)
{
    switch (code) {
    case csParagraph: return 13;
    case csTab: return 9;
    case csCaret: return u'^';
    case csEmDash: return 0x2014;
    case csEnDash: return 0x2013;
    case csLineBreak: return 10;
    default: return 0;
    }
}

} // namespace

CWTextExpression::~CWTextExpression() = default;

void CWTextExpression::Parse(std::u16string_view text)
{
    m_tokens.clear();
    const CSpecialCharDictionarySingleton* dict = CSpecialCharDictionarySingleton::getInstance();
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'^' && i + 1 < text.size() && dict->IsCharSpecialCharacter(text[i + 1])) {
            const int code = dict->GetCharSpecial(text[++i]);
            m_tokens.push_back(code == csCaret ? Token{u'^', 0} : Token{code, 1});
            continue;
        }
        m_tokens.push_back(Token{c, 0});
    }
}

int CWTextExpression::IsSpecialChar(LONG i) const
{
    return i >= 0 && size_t(i) < m_tokens.size() ? m_tokens[size_t(i)].special : 0;
}

WCHAR CWTextExpression::GetChar(LONG i) const
{
    return i >= 0 && size_t(i) < m_tokens.size() ? CWDocRegText::FoldQuote(WCHAR(m_tokens[size_t(i)].code)) : 0;
}

CharacterSpecial CWTextExpression::GetSpecialChar(LONG i) const
{
    return i >= 0 && size_t(i) < m_tokens.size() ? CharacterSpecial(m_tokens[size_t(i)].code) : csParagraph;
}

std::u16string CWTextExpression::ToLiteral(std::u16string_view r, const IDocText& doc, LONG pos) const
{
    std::u16string out;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != u'\\') {
            out += r[i];
            continue;
        }
        if (i + 1 < r.size() && r[i + 1] >= u'1' && r[i + 1] <= u'9') {
            int n = 0;
            size_t j = i + 1;
            // Far more digits than wildcards only ever name a missing one.
            while (j < r.size() && r[j] >= u'0' && r[j] <= u'9') {
                if (n < 100000)
                    n = n * 10 + (r[j] - u'0');
                ++j;
            }
            std::unique_ptr<CLiteral> literal(CLiteralFinderSingleton::GetInstance()->GetLiteral(n - 1, doc, *this, pos));
            if (literal)
                out += LiteralToText(*literal);
            i = j - 1;
            continue;
        }
        out += u'\\';
        if (i + 1 < r.size() && r[i + 1] == u'\\')
            ++i;
    }
    return out;
}

bool HasBackReference(std::u16string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'\\' && text[i + 1] >= u'1' && text[i + 1] <= u'9')
            return true;
    return false;
}

std::u16string LiteralToText(const ITextExpression& e)
{
    std::u16string out;
    for (LONG i = 0; i < e.GetLength(); ++i) {
        if (!e.IsSpecialChar(i)) {
            out += e.GetChar(i);
            continue;
        }
        const char16_t c = CharacterOfCode(e.GetSpecialChar(i));
        out += c ? c : u'?';
    }
    return out;
}

std::u16string ResolveSpecialChars(std::u16string_view text)
{
    const CSpecialCharDictionarySingleton* dict = CSpecialCharDictionarySingleton::getInstance();
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size() && dict->IsCharSpecialCharacter(text[i + 1])) {
            const char16_t c = CharacterOfCode(dict->GetCharSpecial(text[i + 1]));
            if (c) {
                out += c;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
