#include "apps/qvcalc/frame/TextSpelling.h"

#include "apps/qvcalc/frame/AppSettings.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <memory>

namespace {

struct LastWord {
    std::u16string word;
    bool passed = true;
};

LastWord& Last()
{
    static LastWord last;
    return last;
}

// Letters of the scripts a dictionary holds: ASCII letters and the letters above U+00BF (the
// multiplication and division signs and the general punctuation block excepted). An apostrophe
// between letters belongs to the word.
bool IsWordChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F) &&
           !(c >= 0xFF00 && c <= 0xFF0F);
}

} // namespace

CSpeller* GetTextSpeller()
{
    if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()); app && app->GetSpeller())
        return app->GetSpeller();
    static std::unique_ptr<CSpeller> own = std::make_unique<CSpeller>();
    return own.get();
}

int CheckTextSpelling(const char16_t* text, std::u16string* wrong)
{
    if (!text) {
        Last().word.clear();
        if (wrong)
            wrong->clear();
        return 1;
    }
    // Nothing is checked while automatic spelling is off or the language has no dictionary.
    const CSAppSettings& settings = CSAppSettings::Get();
    if (!settings.autoRecognize || !IsSpelDictAvailable(int16_t(settings.spellLanguage)))
        return 1;
    CSpeller* speller = GetTextSpeller();
    if (!speller)
        return 1;
    const std::u16string_view all(text);
    size_t i = 0;
    while (i < all.size()) {
        while (i < all.size() && !IsWordChar(all[i]))
            ++i;
        size_t end = i;
        while (end < all.size() && (IsWordChar(all[end]) || (all[end] == u'\'' && end + 1 < all.size() &&
                                                             IsWordChar(all[end + 1]) && end > i)))
            ++end;
        if (end == i)
            break;
        const std::u16string word(all.substr(i, end - i));
        i = end;
        bool passed = true;
        if (word == Last().word) {
            passed = Last().passed;
        } else {
            SpellItem item;
            item.text = word.c_str();
            passed = speller->spellWord(item).kind == 0;
            Last() = LastWord{word, passed};
        }
        if (!passed) {
            if (wrong)
                *wrong = word;
            return 0;
        }
    }
    if (wrong)
        wrong->clear();
    return 1;
}
