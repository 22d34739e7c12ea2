// The find engine's view of a text body: characters with the typographic quotes folded, the
// special codes of tabs, line breaks and inline objects, and the formats of each position.
#pragma once

#include "libs/qvcore/textfind/TextInterfaces.h"

class CTextBody;

class CWDocRegText : public textFRG::IDocText {
public:
    explicit CWDocRegText(CTextBody* body) : m_pBody(body) {}
    ~CWDocRegText() override;

    // 1 for 0, an object placeholder, 9, 10, 12 and 13.
    int IsSpecialChar(LONG i) const override;
    WCHAR GetChar(LONG i) const override;
    textFRG::CharacterSpecial GetSpecialChar(LONG i) const override;
    // 1..8 for the first eight named styles whose character and paragraph parts match the
    // position, else 0.
    textFRG::Style GetStyle(LONG i) const override;
    // The format at the position: the face cut to 30 units, the size in points (-1 unset).
    void GetFont(textFRG::Font& font, LONG i) const override;
    // The four effect bits (bold, italic, underline, strike-out) of a position.
    BYTE GetFontAttributes(LONG i) const override;
    // The text's length without its terminators.
    LONG GetLength() const override;

    // U+2018/U+2019 as 0x27, U+201C/U+201D/U+201E as 0x22.
    static WCHAR FoldQuote(WCHAR c);

    CTextBody* m_pBody;
};
