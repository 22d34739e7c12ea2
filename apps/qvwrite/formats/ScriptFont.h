// The preferred fonts of each script, chosen once and remembered for the process, and the East
// Asian character test.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class ScriptFont {
public:
    ScriptFont(std::u16string script, std::vector<std::u16string> fonts, INT charset);

    // True when a font of that face exists in the record's charset.
    BOOL HasFontForCharset(const std::u16string& face) const;
    // True when a font of exactly that face name exists in the record's charset.
    BOOL IsFontInstalled(const std::u16string& face) const;
    // The first installed candidate, else the first; no candidates throws std::invalid_argument.
    std::u16string PickInstalledFont() const;

    std::u16string m_strScript;
    std::vector<std::u16string> m_fonts;
    std::u16string m_strFont;
    INT m_nCharSet;

    static ScriptFont& ChineseGB2312();
    static ScriptFont& ChineseBig5();
    static ScriptFont& Japanese();
    static ScriptFont& Korean();
    // Null until the application's start-up makes it.
    static ScriptFont* European();
    // Made (again) at start-up from the options' default face.
    static void MakeEuropean();
    // Forgets every chosen face and the European record (tests).
    static void ResetForTesting();
};

// The face for East Asian text: from the record of the suite's current locale.
std::u16string GetDefaultEastAsianFont();

BOOL IsEastAsianChar(char16_t c);
