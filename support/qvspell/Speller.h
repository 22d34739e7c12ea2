// CSpeller: spelling of single words and spelling sessions over a text provider, with the
// user dictionary and the session's ignore and change lists.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CSpeller {
public:
    CSpeller();
    ~CSpeller(); // destroys a text provider still set
    CSpeller(const CSpeller&) = delete;
    CSpeller& operator=(const CSpeller&) = delete;

    // Where dictionaries are looked for first (a Windows-style folder; the program's folder until
    // set; null or empty goes back to it); Debian's hunspell and hyphen folders follow. Applies to
    // the whole process.
    void setDictionaryFolder(const WCHAR* folder);
    void setPrimarySpellLanguage(int16_t language);
    ELanguage getSpellLanguage() const;
    // Names by language number (index 0 and languages without a dictionary: empty).
    std::vector<std::u16string> enumSpellLanguages() const;

    void setUseUserDictionary(BOOL use);
    // A Windows-style path; the file holds one word a line (UTF-8). Read at once.
    void setUserDictionaryName(const WCHAR* path);

    // Kind 0 for an empty word, a word of no language, or a language without dictionary.
    SpellResult spellWord(const SpellItem& item);

    void addUIProvider(CSpellUIProviderBase* provider);
    void removeUIProvider(CSpellUIProviderBase* provider);
    // Takes the provider (see CSpellTextProviderBase); a different one set before is destroyed.
    void setTextProvider(CSpellTextProviderBase* provider);
    CSpellTextProviderBase* getTextProvider() const;

    // False without a provider or when it has nothing to check.
    bool beginSpell();
    // Walks to the next wrong word and reports it (onWrongWord); ends the session at the end.
    void doSpell();
    void endSpell();
    bool isInSpell() const;

    // The actions on the word last reported; `item` is the word (ignore, ignore all, add) or the
    // replacement (change, change all, delete passes it on to the provider).
    void ignore(const SpellItem& item);
    void ignoreAll(const SpellItem& item);
    void change(const SpellItem& item);
    void changeAll(const SpellItem& item);
    void del(const SpellItem& item);
    // Adds the word to the user dictionary file (written whole, atomically); FALSE when the
    // file cannot be written (the word still counts for this speller).
    BOOL addWordToUserDictionary(const SpellItem& item);

private:
    struct Dictionaries;
    ELanguage Resolve(ELanguage language) const;

    std::unique_ptr<Dictionaries> m_dicts;
    CSpellUIProviders m_ui;
    CSpellTextProviderBase* m_provider = nullptr; // owned
    bool m_inSpell = false;
    ELanguage m_primary = langEnglishUS;
    bool m_useUserDictionary = true;
    std::u16string m_userDictionaryName;
    std::set<std::u16string> m_userWords;
    std::set<std::u16string> m_ignoreAll;
    std::map<std::u16string, std::u16string> m_changeAll;
    std::u16string m_currentWord;
    ELanguage m_currentLanguage = langPrimary;
};
