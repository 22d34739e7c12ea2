// The word processor's global options, as far as the text engine and the format values read
// them. Process-wide; the options dialog and the options loader fill them.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <string>

// Characters that must not begin or end a line in East Asian text, with their switches.
class LineBreakRules {
public:
    LineBreakRules();
    // Copies and marks the target changed, unless all five values are already equal.
    LineBreakRules& operator=(const LineBreakRules& other);
    LineBreakRules(const LineBreakRules& other) = default;

    std::u16string GetNoLineStart() const { return m_noLineStart; }
    std::u16string GetNoLineEnd() const { return m_noLineEnd; }
    void SetNoLineStart(std::u16string s) { m_noLineStart = std::move(s); }
    void SetNoLineEnd(std::u16string s) { m_noLineEnd = std::move(s); }

    INT m_nSetting = 50;
    BYTE m_bNoLineStart = 1;
    BYTE m_bNoLineEnd = 1;
    BYTE m_bChanged = 0;

private:
    std::u16string m_noLineStart;
    std::u16string m_noLineEnd;
};

class CWOptions {
public:
    // The process-wide options.
    static CWOptions& Get();
    // Back to the defaults (tests).
    static void ResetForTesting();

    // 0 inch, 1 mm, 2 cm, 3 points.
    INT m_nUnits = 2;
    // Indent unit 100 instead of 127.
    BOOL m_bMetric = TRUE;
    // Entry 0 page, 1 workspace, 6 new list levels, 8 column lines, 9 hyperlinks.
    std::array<COLORREF, 10> m_colours{};
    std::u16string m_strDefaultFont = u"Arial";
    INT m_nDefaultFontSize = 42; // 0.1 mm (12 pt)
    std::u16string m_strDefAsianFont;
    INT m_nAsianLatinSpacing = 50;
    INT m_bUseSmartQuotes = 1;
    SHORT m_nSpellLanguage = -1;
    INT m_nSmartCutPaste = 1;
    INT m_nUndoSteps = 100;
    // The default border distance (the border dialog keeps the last one used).
    INT m_nBorderDistance = 5;
    INT m_nMeasureScale = 1;
    INT m_bCloseBlanks = 1;
    INT m_bSpecialCharacters = 0;
    LineBreakRules m_lineBreak;
    // Automatic captions: the master switch, then objects, pictures and cell ranges.
    BOOL m_bAutoCaption = FALSE;
    std::array<BOOL, 3> m_bAutoCaptionKind{};
    // The caption sets of objects, pictures and cell ranges: number style, placement (0 at,
    // 1 after, 2 above, 3 below the object), captions made of the object's name, label text.
    struct CaptionSet {
        INT style = 0;
        INT placement = 0;
        BOOL useName = FALSE;
        std::u16string label;
    };
    std::array<CaptionSet, 3> m_captionSets{};
    // Index entries marked hidden show their text.
    BOOL m_bShowHiddenIndexEntries = FALSE;

    CWOptions();
};

// A length given in centimetres as the options show it: three decimals with trailing zeros
// removed, then " cm" in metric mode, else inches with a double quote.
std::u16string FormatLength(double centimetres);
