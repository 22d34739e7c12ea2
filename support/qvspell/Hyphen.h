// CHyphen: hyphenation points of single words in one language.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <memory>

class CHyphen {
public:
    CHyphen();
    ~CHyphen();
    CHyphen(const CHyphen&) = delete;
    CHyphen& operator=(const CHyphen&) = delete;

    // Switches to the options' language (-1 and 0: the user interface's language, else
    // English); 1 when a hyphenation dictionary was found for it, else 0.
    int ChangeLanguage(const CLanguageOptions& options);
    int IsInitialized() const;
    // Fills word length + 1 bytes: byte i is 2 when a hyphen may stand before character i
    // (UTF-16 units; the second unit of a pair is 0), else 0; the last byte is 0. Returns 1, or
    // 0 (all bytes 0) without a dictionary or for an empty word.
    int GetHyphenatePositionsForWord(const WCHAR* word, BYTE* positions);

private:
    struct Dictionary;
    std::unique_ptr<Dictionary> m_dict;
};
