/*
 * Finds hyphenation points with the hyphen library: ChangeLanguage picks a language and loads its
 * pattern file, and GetHyphenatePositionsForWord lowers the word, converts it to the dictionary's
 * encoding and maps the resulting digits back to UTF-16 positions. Until a ChangeLanguage
 * succeeds, words yield only zero bytes.
 */
#include "support/qvspell/Hyphen.h"

#include "support/qvspell/Languages.h"
#include "support/qvspell/internal/LanguageTable.h"

#include <hyphen.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qvspell;

namespace {

// The patterns are lower case; the letters of the languages here are enough.
char16_t Lower(char16_t c)
{
    // Capital and small letters lie 0x20 apart in these ranges, so U+0410 becomes U+0430; 0xD7 is
    // the multiplication sign, not a letter.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    return c;
}

} // namespace

struct CHyphen::Dictionary {
    HyphenDict* dict = nullptr;
    ~Dictionary()
    {
        if (dict)
            hnj_hyphen_free(dict);
    }
};

CHyphen::CHyphen() = default;
CHyphen::~CHyphen() = default;

int CHyphen::ChangeLanguage(const CLanguageOptions& options)
{
    int language = options.language;
    if (language == langPrimary)
        language = ProcessPrimaryLanguage();
    if (language == langNone) {
        language = GetDefaultLang();
        if (language == 0)
            language = langEnglishUS;
    }
    // Dropped before the search, so a failed switch leaves no dictionary rather than the previous
    // language's.
    m_dict.reset();
    const LanguageInfo* info = FindLanguage(language);
    const std::string path = info ? FindHyphenFile(*info) : std::string();
    if (path.empty())
        return 0;
    auto d = std::make_unique<Dictionary>();
    d->dict = hnj_hyphen_load(path.c_str());
    if (!d->dict)
        return 0;
    m_dict = std::move(d);
    return 1;
}

int CHyphen::IsInitialized() const
{
    return m_dict ? 1 : 0;
}

int CHyphen::GetHyphenatePositionsForWord(const WCHAR* word, BYTE* positions)
{
    if (!word || !positions)
        return 0;
    std::u16string text(word);
    // The caller's buffer needs one byte more than the word's UTF-16 length; clearing it first
    // makes the later failure returns leave zeros.
    std::fill(positions, positions + text.size() + 1, BYTE(0));
    if (!m_dict || text.empty())
        return 0;
    // Where each code point begins in UTF-16 units: the patterns count characters.
    std::vector<size_t> starts;
    // A low surrogate after a high one starts no character: for a pair followed by two letters
    // starts is {0, 2, 3}, so an odd digit at k = 0 sets positions[2].
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)
            continue;
        starts.push_back(i);
        text[i] = Lower(text[i]);
    }
    std::string bytes;
    const std::string encoding = m_dict->dict->utf8 ? "UTF-8" : m_dict->dict->cset;
    if (!ToEncoding(text, encoding, bytes) || bytes.empty())
        return 0;
    std::vector<char> hyphens(bytes.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int rc = hnj_hyphen_hyphenate3(m_dict->dict, bytes.data(), static_cast<int>(bytes.size()),
                                         hyphens.data(), nullptr, &rep, &pos, &cut, 2, 2, 0, 0);
    // Stays null unless a pattern changes the spelling at a break; the entries are freed before
    // the array that holds them.
    if (rep) {
        for (size_t i = 0; i < bytes.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    if (rc != 0)
        return 0;
    // An odd digit after character k: a hyphen may stand before character k + 1.
    for (size_t k = 0; k + 1 < starts.size() && k < hyphens.size(); ++k)
        if ((hyphens[k] - '0') & 1)
            positions[starts[k + 1]] = 2;
    return 1;
}
