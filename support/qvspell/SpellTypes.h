// The values and provider interfaces that pass between the speller and the programs.
#pragma once

#include "support/qvspell/Forward.h"

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

#include <cstdint>
#include <string>
#include <vector>

// Language numbers of the speller: -1 none (nothing is checked), 0 the speller's primary
// language, 1 upward the languages it knows.
enum ELanguage : int16_t {
    langNone = -1,
    langPrimary = 0,
    langEnglishUS = 1,
    langEnglishUK = 2,
    langFrenchCanada = 3,
    langDanish = 4,
    langDutch = 5,
    langFrench = 6,
    langGerman = 7,
    langItalian = 8,
    langNorwegian = 9,
    langSpanish = 10,
    langSwedish = 11,
    langPortugueseBrazil = 12,
    langRussian = 13,
};
inline constexpr int kSpellLanguageCount = 13;

// A word handed to the speller, or by it: the text is borrowed (zero-terminated) and must
// outlive the call.
struct SpellItem {
    const WCHAR* text = nullptr;
    ELanguage language = langPrimary;
};

// kind 0: correct; 1: not in the dictionary (the suggestions follow, best first).
struct SpellResult {
    int kind = 0;
    std::vector<std::u16string> suggestions;
};

// The settings a hyphenator or a spelling dialog session works with.
struct CLanguageOptions {
    int32_t options = 0;          // further spelling options, kept as given
    int32_t noUserDictionary = 0; // 1: the user dictionary is not consulted
    int16_t language = langNone;
    std::u16string userDictionary; // Windows-style path
    int32_t reserved = 0;
};

// The user-interface callbacks of a spelling session; all but setSpeller do nothing here.
class CSpellUIProviderBase {
public:
    virtual void onWrongWord(const SpellItem& item, const SpellResult& result);
    virtual void onIgnore(const SpellItem& item);
    virtual void onIgnoreAll(const SpellItem& item);
    virtual void onChange(const SpellItem& item);
    virtual void onChangeAll(const SpellItem& item);
    virtual void onDelete(const SpellItem& item);
    virtual void onAddToUserDict(const SpellItem& item);
    virtual void onDeleteFromUserDict(const SpellItem& item);
    virtual void setSpeller(CSpeller* speller) = 0;
    virtual void beginSpell();
    virtual void endSpell();
    virtual ~CSpellUIProviderBase();
};

// Where a session takes its words from. The speller calls StartCheck when a session begins,
// GetNextWord until it answers 1, ReturnToStart when the session ends, then Destroy (once; the
// speller owns the provider from setTextProvider on: a provider owned elsewhere overrides
// Destroy to do nothing).
class CSpellTextProviderBase {
public:
    virtual bool StartCheck() = 0;
    virtual bool ReturnToStart() = 0;
    // 0 with a word in `item` (its text valid until the next call), 1 when the text is done.
    virtual int GetNextWord(SpellItem& item) = 0;
    // The current word's range; not offered by default (E_NOTIMPL, both set to 0).
    virtual HRESULT GetWordRange(DWORD* start, DWORD* end);
    virtual bool ReplaceWord(const SpellItem& replacement) = 0;
    virtual bool ReplaceAll(const SpellItem& replacement) = 0;
    virtual bool DeleteWord(const SpellItem& word) = 0;
    virtual int Reserved();
    virtual void Destroy();
    virtual ~CSpellTextProviderBase();
};

// The speller's registered user-interface providers, called in the order they were added.
class CSpellUIProviders {
public:
    void add(CSpellUIProviderBase* provider);
    void remove(CSpellUIProviderBase* provider);
    bool empty() const { return m_providers.empty(); }

    void onWrongWord(const SpellItem& item, const SpellResult& result);
    void onIgnore(const SpellItem& item);
    void onIgnoreAll(const SpellItem& item);
    void onChange(const SpellItem& item);
    void onChangeAll(const SpellItem& item);
    void onDelete(const SpellItem& item);
    void onAddToUserDict(const SpellItem& item);
    void onDeleteFromUserDict(const SpellItem& item);
    void setSpeller(CSpeller* speller);
    void beginSpell();
    void endSpell();

private:
    template <class F>
    void each(F f);
    std::vector<CSpellUIProviderBase*> m_providers;
};
