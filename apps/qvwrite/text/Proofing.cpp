// Hyphenation points and misspelled-word marks of a body's words, by the spelling library.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvspell/Hyphen.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Keeps two independent bits in each character's hyphenFlags entry, one for hyphenation points and
// one for spelling marks. Hyphenate asks the hyphenator about each word in a range, while pasted
// text goes word by word through CheckWordSpelling to the speller. Each pass sets or clears only
// its own bit, so neither disturbs the other's results.
constexpr BYTE HyphenPoint = 2;
constexpr BYTE MisspeltMark = 4;

// The process-wide hyphenator, made on first use.
CHyphen& Hyphenator()
{
    static const std::unique_ptr<CHyphen> hyphen = std::make_unique<CHyphen>();
    return *hyphen;
}

CLanguageOptions HyphenationOptions()
{
    // Read afresh on each call, so a changed option takes effect at the next Hyphenate.
    const CWOptions& o = CWOptions::Get();
    CLanguageOptions options;
    options.options = o.m_bAlwaysSuggest;
    options.noUserDictionary = o.m_bUseUserDictionary ? 0 : 1;
    options.language = o.m_nSpellLanguage;
    options.userDictionary = o.m_strUserDictionary;
    return options;
}

CSpeller* g_testSpeller = nullptr;

CSpeller* ApplicationSpeller()
{
    // A speller set for testing wins over the application's; setting null brings the application's
    // back.
    if (g_testSpeller)
        return g_testSpeller;
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app ? app->GetSpeller() : nullptr;
}

bool CheckingWhileTyping()
{
    const CWOptions& o = CWOptions::Get();
    return o.m_bAutoSpell && IsSpelDictAvailable(o.m_nSpellLanguage);
}

} // namespace

void CTextBody::SetSpellerForTesting(CSpeller* speller) { g_testSpeller = speller; }

void CTextBody::Hyphenate(int from, int to)
{
    const int L = GetTextLength() - 3;
    if (L <= 0)
        return;
    from = std::clamp(from, 0, L);
    to = std::clamp(to, 0, L);
    int s = -1, e = -1;
    // A range that starts inside a word takes the whole word, since the hyphenator needs it
    // complete.
    if (IsWordCharAt(from))
        GetWordBounds(from, s, e);
    else
        GetNextWordBounds(from, s, e);
    if (IsWordCharAt(to))
        while (to < L && IsWordCharAt(to))
            ++to;
    if (s < 0)
        return;
    CHyphen& hyphen = Hyphenator();
    hyphen.ChangeLanguage(HyphenationOptions());
    if (!hyphen.IsInitialized())
        return;
    std::vector<BYTE> codes;
    while (s >= 0 && s <= to && s < e) {
        // The added terminator also gives codes one spare entry beyond the word's length.
        const std::u16string word = GetTextRange(s, e) + u'\0';
        codes.assign(word.size(), 0);
        hyphen.GetHyphenatePositionsForWord(word.c_str(), codes.data());
        // Code i allows a hyphen before character i: the flag of the character before it.
        for (int i = 0; i < e - s; ++i) {
            // For a word at 10 to 15, code 3 goes to the flag at 12; code 0 goes to 9, before the
            // word, and is dropped when the word starts the text.
            const int at = s + i - 1;
            if (at < 0)
                continue;
            if (codes[size_t(i)])
                hyphenFlags[at] |= HyphenPoint;
            else
                hyphenFlags[at] &= BYTE(~HyphenPoint);
        }
        GetNextWordBounds(e, s, e);
    }
}

void CTextBody::CheckWordSpelling(int start, int end)
{
    const int n = GetTextLength();
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);
    if (start >= end)
        return;
    // A word next to a character 146 keeps whatever marks it had.
    if (text[start > 0 ? start - 1 : 0] == 146 || (end < n && text[end] == 146))
        return;
    CSpeller* speller = ApplicationSpeller();
    if (!speller)
        return;
    const std::u16string word = GetTextRange(start, end);
    const SpellResult result =
        speller->spellWord(SpellItem{word.c_str(), ELanguage(CWOptions::Get().m_nSpellLanguage)});
    // The whole word is marked or cleared, so a corrected word loses its old marks.
    for (int i = start; i < end; ++i) {
        if (result.kind)
            hyphenFlags[i] |= MisspeltMark;
        else
            hyphenFlags[i] &= BYTE(~MisspeltMark);
    }
}

void CTextBody::CheckWordAt(int pos)
{
    // Only this caller tests the option; CheckWordSpelling itself checks regardless.
    if (!CheckingWhileTyping())
        return;
    int s = 0, e = 0;
    GetWordBounds(pos, s, e);
    CheckWordSpelling(s, e);
}

void CTextBody::CheckPastedWords(int b)
{
    const int L = GetTextLength() - 3;
    // Text pasted against a word changes that word, so both edges are checked as well.
    if (b > 1)
        CheckWordAt(b - 1);
    if (caretPos > 0 && caretPos < GetTextLength() && text[caretPos] != 13)
        CheckWordAt(caretPos);
    const bool checking = CheckingWhileTyping();
    b = std::max(b, 0);
    // Each pass runs to a word's end, checks the word ending at b - 1, then skips the separators
    // up to the caret.
    while (b < std::min<int>(caretPos, L)) {
        while (b < L && IsWordCharAt(b))
            ++b;
        if (b > 1 && checking) {
            int s = 0, e = 0;
            GetWordBounds(b - 1, s, e);
            CheckWordSpelling(s, e);
        }
        while (b < L && b < caretPos && !IsWordCharAt(b))
            ++b;
    }
    // Set even when checking is off.
    spellMarksChanged = 1;
}
