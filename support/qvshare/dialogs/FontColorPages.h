// The font page (template 1201) and the colour page, and CXColor, the palette of their colour
// boxes: the 16 standard colours by index, and index 16 for the automatic colour.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CXEnumFont;

#define XS_IDD_FONTPAGE 1201
// Controls of the font page's template. Callers lay some of them out again, hide some (a
// control they name may be missing) or put their own over them.
#define XS_IDC_FONT_EFFECTS 55100 // group box of the effects and the colour
#define XS_IDC_FONT_SIZE_LABEL 55101
#define XS_IDC_FONT_SIZE 55103 // combo box with an edit field: points
#define XS_IDC_FONT_FACE_LABEL 55104
#define XS_IDC_FONT_FACE 55105 // combo box with an edit field
#define XS_IDC_FONT_STYLE 55106 // regular, italic, bold, bold italic
#define XS_IDC_FONT_STRIKEOUT 55107
#define XS_IDC_FONT_UNDERLINE 55108
#define XS_IDC_FONT_SUBSCRIPT 55109
#define XS_IDC_FONT_SUPERSCRIPT 55110
#define XS_IDC_FONT_COLOR_LABEL 55111
#define XS_IDC_FONT_COLOR 55112
#define XS_IDC_FONT_SAMPLE_GROUP 55113
#define XS_IDC_FONT_SAMPLE 55114
#define XS_IDC_FONT_NOTE 55115
#define XS_IDC_FONT_CHARSET 55116 // scripts; each entry's item data is its character set
#define XS_IDC_FONT_STYLE_LABEL 55118
#define XS_IDC_FONT_ASIAN_LABEL 55249
#define XS_IDC_FONT_ASIANFACE 55250

// CXFontPage::m_dwFlags: the value is mixed over the selection (its control shows no choice
// until the user makes one), and the caller has no place for the result value.
#define XFP_MIXED_STYLE 0x00000100
#define XFP_MIXED_STRIKEOUT 0x00000400
#define XFP_MIXED_UNDERLINE 0x00000800
#define XFP_MIXED_SUBSCRIPT 0x00004000
#define XFP_MIXED_SUPERSCRIPT 0x00008000
#define XFP_NO_RESULT 0x00010000

// CXFontPage::m_nResult: what the user changed on the page.
#define XFP_CHANGED_FACE 0x01
#define XFP_CHANGED_SIZE 0x02
#define XFP_CHANGED_CHARSET 0x04
#define XFP_CHANGED_STYLE 0x10
#define XFP_CHANGED_UNDERLINE 0x20
#define XFP_CHANGED_STRIKEOUT 0x40
#define XFP_CHANGED_COLOR 0x80
#define XFP_CHANGED_SCRIPT 0x100 // subscript or superscript

#define XS_IDD_COLORPAGE 32250
#define XS_IDC_COLOR_LIST 32251

class CXColor {
public:
    static constexpr int kCount = 16;
    static constexpr int kAutomatic = 16;
    // The index of the colour, or of the nearest palette colour (never kAutomatic).
    static int PASCAL GetColorIndex(COLORREF clr);
    // The palette's colour; kAutomatic gives the window-text colour; black for a bad index.
    static COLORREF PASCAL GetColorREF(int nIndex);
    // The colour's name ("Automatic" for kAutomatic).
    static CString PASCAL GetColorName(int nIndex);
};

class CXFontPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXFontPage)
public:
    // The font list fills the face boxes (null: the installed families).
    explicit CXFontPage(UINT nIDTemplate = XS_IDD_FONTPAGE, CXEnumFont* pFontList = nullptr);
    ~CXFontPage() override;

    // The Latin font: face, weight (400 or 700; 0 when the style stays mixed), italic,
    // underline and strikeout (2: mixed), character set and height (follows the size).
    void SetLOGFONT(const LOGFONTW& lf) { m_lf = lf; }
    void GetLOGFONT(LOGFONTW& lf) const { lf = m_lf; }
    LOGFONTW GetLOGFONT() const { return m_lf; }
    // The East-Asian font (its face only).
    void SetAsianLOGFONT(const LOGFONTW& lf) { m_lfAsian = lf; }
    void GetAsianLOGFONT(LOGFONTW& lf) const { lf = m_lfAsian; }
    // The size in tenths of a millimetre; 0 when none is chosen.
    void SetFontSizeInMM10(int nSize) { m_nSizeMM10 = nSize; }
    int GetFontSizeInMM10() const { return m_nSizeMM10; }
    // The palette index of the text colour (CXColor::kAutomatic: automatic).
    void SetColorIndex(int nIndex) { m_nColorIndex = nIndex; }
    int GetColorIndex() const { return m_nColorIndex; }
    // Shows the font and colour in the controls.
    void LFAndColorToControls();

    // Subscript and superscript: 0, 1, or 2 for mixed.
    BYTE m_bSubscript = 0;
    BYTE m_bSuperscript = 0;
    // XFP_MIXED_* and XFP_NO_RESULT.
    DWORD m_dwFlags = 0;
    // Two option words the callers set; the page keeps them.
    int m_nOption1 = 0;
    int m_nOption2 = 0;
    // XFP_CHANGED_* bits of what the user changed (0 at construction).
    int m_nResult = 0;

    BOOL OnInitDialog() override;

    // The controls' handlers; a page that handles the controls itself calls them.
    afx_msg void OnEditchangeFontnames();
    afx_msg void OnSelchangeFontnames();
    afx_msg void OnEditchangeFontsizes();
    afx_msg void OnSelchangeFontsizes();
    afx_msg void OnEditchangeFontstyles();
    afx_msg void OnSelchangeFontstyles();
    afx_msg void OnSelchangeCharset();
    afx_msg void OnSelchangeColor();
    afx_msg void OnUnderline();
    afx_msg void OnStrikeout();
    afx_msg void OnSubscript();
    afx_msg void OnSuperscript();
    afx_msg void OnDestroy();

protected:
    // Size boxes show points; an empty box means no size chosen.
    void DoDataExchange(CDataExchange* pDX) override;
    // The sample shows the font the controls describe.
    void UpdateSample(bool fromSizeList = false);
    // The sample's text colour: the colour box's choice (the automatic colour without one).
    virtual COLORREF SampleColor() const;
    // Repaints the sample in SampleColor.
    void RedrawSample();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CXEnumFont* m_pFontList;
    LOGFONTW m_lf{};
    LOGFONTW m_lfAsian{};
    int m_nSizeMM10 = 0;
    int m_nColorIndex = CXColor::kAutomatic;

private:
    void ToggleCheck(int nID);
    HFONT m_hSampleFont = nullptr;
    LONG m_lSampleHeight = 0; // the sample's height from the size box, 0 until it gives one
};

class CXColorPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXColorPage)
public:
    explicit CXColorPage(UINT nIDTemplate = XS_IDD_COLORPAGE);
    ~CXColorPage() override;
    COLORREF GetColor() const { return m_clr; }
    void SetButtonColor(COLORREF clr);
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    COLORREF m_clr = 0;
};
