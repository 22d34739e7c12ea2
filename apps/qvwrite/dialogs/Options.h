// The word processor's global options, as far as the text engine and the format values read
// them. Process-wide; the options dialog and the options loader fill them.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <string>

struct SGrammarOptions;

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
    CWOptions();
    virtual ~CWOptions();
    CWOptions(const CWOptions&) = default;
    CWOptions& operator=(const CWOptions&) = default;

    // The process-wide options.
    static CWOptions& Get();
    // Back to the defaults (tests).
    static void ResetForTesting();

    // Reads every section of the registry store; a missing key or value gives its default.
    // Ends by handing the spelling settings to the application's speller.
    virtual void Load();
    // Writes every persisted setting, creating missing keys; a section that cannot be created
    // is skipped.
    virtual void Save();
    // Pushes changed options into every open word-processor document.
    static void ApplyToOpenDocuments();
    // "Software\<company>\Orvanta Write": the company part is the application's registry key.
    static std::u16string RegistryRoot();
    // The screen size Load reads (tests; 0 x 0 reads the system's again).
    static void SetScreenSizeForTesting(int cx, int cy);

    // 0 inch, 1 mm, 2 cm, 3 points.
    INT m_nUnits = 2;
    // Indent unit 100 instead of 127; Load sets it for every unit but inch.
    BOOL m_bMetric = TRUE;
    // Screen colours: 0 page, 1 workspace, 2 date and time, 3 page numbers, 4 formulas,
    // 5 mail merge, 6 bullets and numbers (0x80000000 automatic), 7 headers and footers,
    // 8 column guides, 9 links.
    std::array<COLORREF, 10> m_colours{};
    // The default character format: face, size in 0.1 mm (-1 unset), colour, effect bits
    // (1 bold, 2 italic, 4 underline, 8 strike-out, 16 superscript, 32 subscript).
    std::u16string m_strDefaultFont = u"Arial";
    INT m_nDefaultFontSize = 42; // 0.1 mm (12 pt)
    COLORREF m_defaultFontColor = 0;
    WORD m_nDefaultFontAttributes = 0;
    // The same for East-Asian text; the default-font page edits its face only.
    std::u16string m_strDefAsianFont;
    INT m_nDefAsianFontSize = 42;
    COLORREF m_defAsianFontColor = 0;
    WORD m_nDefAsianFontAttributes = 0;
    INT m_nAsianLatinSpacing = 50;
    INT m_bEnableFieldColor = 0;
    INT m_bMakeBackup = 0;
    INT m_bAutoURLRecognition = 1;
    INT m_bAlwaysSuggest = 1;
    INT m_bUseUserDictionary = 1;
    std::u16string m_strUserDictionary; // at most 259 characters
    std::u16string m_strTemplatePath;   // at most 259 characters
    INT m_bUseSmartQuotes = 1;
    INT m_bAutoSpell = 1;
    INT m_bPrintAutoSpell = 0;
    SHORT m_nSpellLanguage = -1;
    INT m_nSmartCutPaste = 1;
    INT m_nUndoSteps = 100;
    // Default page margins of new documents, 0.1 mm.
    INT m_nBottomMargin = 254;
    INT m_nLeftMargin = 254;
    INT m_nRightMargin = 254;
    INT m_nTopMargin = 254;
    // 0..3 the view's fitted modes, 4 the fixed percentage.
    SHORT m_nZoomMode = 4;
    SHORT m_nZoomPercent = 100;
    float m_fZoomFactor = 1.0f;
    // The default border distance (the border dialog keeps the last one used).
    INT m_nBorderDistance = 5;
    INT m_nMeasureScale = 1;
    INT m_bCloseBlanks = 1;
    INT m_bSpecialCharacters = 0;
    // The spelling library's global record; it loads and saves itself under the Spelling key.
    SGrammarOptions* m_pGrammarOptions;
    LineBreakRules m_lineBreak;
    // Autocorrect: two initial capitals, first letter of a sentence, of a table cell, caps lock.
    std::array<INT, 4> m_autoCorrect{1, 1, 1, 1};
    INT m_nTheme = 1;
    // Last colours of the font, border, shading fore- and background split buttons.
    std::array<COLORREF, 4> m_colorButtons{};
    INT m_bHorizontalRuler = 1;
    INT m_bVerticalRuler = 1;
    // Screen narrower than 1024 or lower than 768 pixels (computed at every load).
    INT m_bSmallScreenWidth = 0;
    INT m_bSmallScreenHeight = 0;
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
};

// 1 (millimetre) where the user's locale measures metric, else 0 (inch).
BYTE GetLocaleDefaultUnits();
// The application-data folder followed by "\Templates\".
std::u16string GetDefaultTemplateFolder();
// Sets the C library's character classes from the spelling language; whether a locale of that
// language exists here.
bool ApplySpellingLocale();

