#include "apps/qvwrite/formats/LineBreak.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/win/WString.h"

#include <cwctype>

int AdjustLineBreak(const CTextBody& body, int a, int b, int c)
{
    const LineBreakRules& rules = CWOptions::Get().m_lineBreak;
    const std::u16string noEnd = rules.GetNoLineEnd();
    const std::u16string noStart = rules.GetNoLineStart();
    if (c > 0) {
        const int run = body.FindScriptRunAt(c - 1);
        if (run >= 0) {
            if (body.scriptRuns[run].eastAsian) {
                b = c;
            } else if (b < body.scriptRuns[run].start) {
                const bool further = run + 1 < body.scriptRuns.GetCount() && c < body.scriptRuns[run + 1].start;
                b = further ? body.scriptRuns[run].start : c;
            }
        }
    }
    int p = b == -1 ? c : b;
    const int lastIndex = body.GetTextLength() - 1;
    while (p > a) {
        if (p > lastIndex)
            return p;
        bool steppedBack = false;
        if (rules.m_bNoLineEnd && noEnd.find(body.GetCharAt(p - 1)) != std::u16string::npos) {
            --p;
            steppedBack = true;
        }
        if (p == lastIndex)
            return p;
        if (steppedBack)
            continue;
        if (rules.m_bNoLineStart && noStart.find(body.GetCharAt(p)) != std::u16string::npos) {
            --p;
            continue;
        }
        const char16_t ch = body.GetCharAt(p);
        if (!std::iswdigit(wint_t(ch)))
            return p;
        int first = p;
        while (first > 0 && std::iswdigit(wint_t(body.GetCharAt(first - 1))))
            --first;
        if (first == p)
            return p;
        p = first;
    }
    return c;
}

bool IsScriptBoundaryInWord(int pos, const CTextBody& body)
{
    if (pos <= 0 || pos >= body.GetTextLength() - 1)
        return false;
    const int run = body.FindScriptRunAt(pos);
    if (run < 0 || body.scriptRuns[run].start != pos)
        return false;
    // A list's label ends where its paragraph's text starts: text after it is no word's second
    // script, and a gap there moved the text of East Asian items off the items' indent.
    if (body.GetCharAt(pos - 1) == 1 && body.GetListFieldAt(pos - 1))
        return false;
    // By the Unicode tables, whatever the process's locale: a fullwidth comma is punctuation.
    auto plain = [](char16_t ch) { return !qvwin::IsSpace(ch) && !qvwin::IsPunct(ch); };
    return plain(body.GetCharAt(pos - 1)) && plain(body.GetCharAt(pos));
}
