// The letters that follow a caret in a find text to name a special code: letter n names code
// n. Read once per process from string 23586 of the language resources.
#pragma once

#include "platform/mfc/CString.h"

namespace textFRG {

class CSpecialCharDictionarySingleton {
public:
    // Created on first use; lives to the end of the process.
    static CSpecialCharDictionarySingleton* getInstance();

    // 1 when ch is one of the dictionary's letters.
    int IsCharSpecialCharacter(WCHAR ch) const;
    // The code of a letter; 0 for a character that is no letter of the dictionary.
    int GetCharSpecial(WCHAR ch) const;
    // The letter of a code; the letter of code 0 for a code outside the dictionary.
    WCHAR GetSpecialCharSymbol(int code) const;
    const CString& GetDictionary() const { return m_dictionary; }

    // Replaces the dictionary (empty: read the resource again on next use).
    static void ResetForTesting(const CString& dictionary);

private:
    explicit CSpecialCharDictionarySingleton(const CString& dictionary);
    int IndexOf(WCHAR ch) const;

    CString m_dictionary;
    static CSpecialCharDictionarySingleton* m_charSpecDict;
};

} // namespace textFRG
