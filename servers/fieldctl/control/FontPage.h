// The field control's Font page: a font chooser of its own (families with their kind, styles,
// sizes, scripts, strike-out and underline, a sample) over the selected controls' font
// property, with its combo boxes that complete typed text.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/OlePropertyPage.h"
#include "platform/mfcui/StdControls.h"

struct tagDRAWITEMSTRUCT;

// A combo box whose typed characters it applies itself, selecting the item the text names.
class CXComboBoxEx : public CComboBox {
public:
    ~CXComboBoxEx() override;
    // Printable characters replace the selection, backspace deletes, other control characters
    // (Ctrl+V among them) do nothing; the parent is told CBN_EDITCHANGE.
    void TypeChar(char16_t ch);

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
    CString m_strKnown; // the text the selection below belongs to
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
};

class CXSizeComboBox : public CXComboBoxEx {};

// One family of the list: its kind (the font-type bits) and its description.
struct CXFontRecord {
    DWORD kind;
    LOGFONTW lf;
};

class CXFontComboBox : public CXComboBoxEx {
public:
    ~CXFontComboBox() override;
    // Adds the family unless one of the same face name and kind is there.
    void AddFamily(const LOGFONTW& lf, DWORD kind);
    // Empties the list and frees the records.
    void Clear();
    CXFontRecord* RecordOf(int index);

protected:
    afx_msg void DrawItem(tagDRAWITEMSTRUCT* lpDrawItemStruct);
    // The records go with the window's items.
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class CFPPFont : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPFont)
public:
    CFPPFont();
    ~CFPPFont() override;

    // Style flags; offerBoldItalic marks the bold italic entry among the styles offered.
    enum : DWORD { styleItalic = 0x01, styleBold = 0x20, styleBoldItalic = 0x21, styleRegular = 0x40, offerBoldItalic = 0x100 };
    // The styles offered for what a family's fonts were found to have (the regular, bold and
    // italic bits).
    static DWORD OfferedStyles(DWORD found);

    // The steps of the chooser, public for the page's tests.
    void FillFromLogFont();
    void FillFamilies();
    void RebuildLists();
    void OnFamilyFont(const LOGFONTW& lf, const TEXTMETRICW& tm, DWORD kind);
    void TypedSize();
    void AddSize(int points, int height);
    void RenewSample();
    void WriteFont();
    void ReadFont();

    CStatic m_sample;
    CXComboBoxEx m_style;
    CXSizeComboBox m_size;
    CXFontComboBox m_family;
    CComboBox m_script;
    CString m_strSize;
    LOGFONTW m_lf{};
    DWORD m_nStyle = 0;
    DWORD m_nSavedStyle = 0;
    BYTE m_nStrikeOut = 0;
    BYTE m_nUnderline = 0;
    HFONT m_hSampleFont = nullptr;
    DWORD m_nStyleMask = 0; // what the family's fonts offer
    BOOL m_bRaster = FALSE;
    int m_nSamplePaints = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnFamilyEditChange();
    afx_msg void OnFamilySelChange();
    afx_msg void OnStyleEditChange();
    afx_msg void OnStyleSelChange();
    afx_msg void OnSizeEditChange();
    afx_msg void OnSizeSelChange();
    afx_msg void OnStrikeOut();
    afx_msg void OnUnderline();
    afx_msg void OnScriptSelChange();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
