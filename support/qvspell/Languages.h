// What the speller offers for a language, and the language the program runs in.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>

// Tells the library the Windows language id of the program's user interface.
class CSpellCurrentLanguage {
public:
    virtual ~CSpellCurrentLanguage();
    virtual UINT GetCurrentLanguage() = 0;
};

// Installed by the application (not owned here); null: the environment's locale decides.
extern CSpellCurrentLanguage* spell_langid;

// Non-zero when a spelling dictionary exists for the language (0: the primary language; -1
// and unknown numbers: 0).
int IsSpelDictAvailable(int16_t language);
// Non-zero when the thesaurus engine and a thesaurus data file for the language exist.
int IsThesDictAvailable(int16_t language);
// The language of the user interface (spell_langid, else the environment's locale) when the
// speller knows it, else 0.
int16_t GetDefaultLang();
