// The text access of the find engine: a document offers its text through IDocText, a search
// expression through ITextExpression (a position of an expression is an element index). The
// word processor implements both; the finder only reads through them.
#pragma once

#include "platform/win/WinDef.h"

namespace textFRG {

// Special codes of positions that are not plain characters, and of expression elements.
enum CharacterSpecial : int {
    csParagraph = 0,
    csTab = 1,
    csAnyCharacter = 2,
    csAnyDigit = 3,
    csAnyLetter = 4,
    csCaret = 5,
    csEmDash = 6,
    csEnDash = 7,
    csSpecial8 = 8,
    csSpecial9 = 9,
    csSpecial10 = 10,
    csLineBreak = 11,
    csWhiteSpace = 12,
    csSpecial13 = 13,
    csSpecial14 = 14,
    csInteger = 15,
};
inline constexpr int kCharacterSpecialCount = 16;

// A document's style id.
using Style = int;

// The character format of a document position, as the document fills it.
struct Font {
    WCHAR faceName[32] = {};
    BYTE styleFlags = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    int size = 0;        // the document's font-size unit
    COLORREF color = 0;
    int colorSet = 0;    // 0: the automatic colour
};
inline constexpr BYTE kFontBold = 1;
inline constexpr BYTE kFontItalic = 2;
inline constexpr BYTE kFontUnderline = 4;
inline constexpr BYTE kFontStrikeOut = 8;

class IBaseTextInterface {
public:
    // Non-zero when position i is not a plain character.
    virtual int IsSpecialChar(LONG i) const = 0;
    virtual WCHAR GetChar(LONG i) const = 0;
    virtual CharacterSpecial GetSpecialChar(LONG i) const = 0;

protected:
    ~IBaseTextInterface() = default;
};

class IDocText : public IBaseTextInterface {
public:
    virtual Style GetStyle(LONG i) const = 0;
    // Fills font with the format of position i.
    virtual void GetFont(Font& font, LONG i) const = 0;
    // The four effect bits of position i (kFontBold ... kFontStrikeOut).
    virtual BYTE GetFontAttributes(LONG i) const = 0;
    // The number of positions; the last is GetLength() - 1.
    virtual LONG GetLength() const = 0;
    virtual ~IDocText();
};

class ITextExpression : public IBaseTextInterface {
public:
    virtual LONG GetLength() const = 0;
    virtual ~ITextExpression();
};

} // namespace textFRG
