// Follows the keyboard's input language and the characters typed in one body, and switches the
// body's typing format to a face of the script in use.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;
class ScriptFont;

// The ANSI code page of a language id; 1252 for a language of none listed.
UINT AnsiCodePageOfLanguage(WORD lang);

class ScriptFontSwitcher {
public:
    explicit ScriptFontSwitcher(CTextBody* body);

    // Makes the record of the charset (Japanese, Chinese, Korean, else European) the one in force.
    void SetInputLanguage(INT langId, INT charset);
    // An input-language change: then always applies the script's face.
    void SetInputLanguageAndApply(INT langId, BYTE charset);
    // A composition starts: applies the face only when the script changed.
    void SetInputLanguageIfChanged(INT charset, INT langId);
    // Follows the calling thread's keyboard layout.
    void SyncWithKeyboard();
    // Makes the script's face (chosen once per process) the body's typing format.
    void ApplyScriptFont();
    // c -1: East Asian input without a single character.
    void OnCharTyped(int c);
    // The options' East Asian face over [start, end).
    void ApplyDefaultEastAsianFont(int start, int end);

    CTextBody* m_pBody;
    INT m_nLangId = 0;
    INT m_nCharSet = 0;
    // Null while the application has not made the European record.
    ScriptFont* m_pScript;
};
