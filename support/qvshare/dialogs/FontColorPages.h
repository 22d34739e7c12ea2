// The font page (template 1201) and the colour page, and CXColor, the palette of the colour
// boxes: 40 standard colours by index.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CXEnumFont;

#define XS_IDD_FONTPAGE 1201
#define XS_IDC_FONT_FACE 1301
#define XS_IDC_FONT_STYLE 1302
#define XS_IDC_FONT_SIZE 1303
#define XS_IDC_FONT_COLOR 1304
#define XS_IDC_FONT_UNDERLINE 1305
#define XS_IDC_FONT_STRIKEOUT 1306
#define XS_IDC_FONT_ASIANFACE 1307
#define XS_IDD_COLORPAGE 32250
#define XS_IDC_COLOR_LIST 32251

class CXColor {
public:
    static constexpr int kCount = 40;
    // The index of the colour, or of the nearest palette colour.
    static int PASCAL GetColorIndex(COLORREF clr);
    // The palette's colour; black for a bad index.
    static COLORREF PASCAL GetColorREF(int nIndex);
};

class CXFontPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXFontPage)
public:
    // The font list fills the face boxes (null: the installed families).
    explicit CXFontPage(UINT nIDTemplate = XS_IDD_FONTPAGE, CXEnumFont* pFontList = nullptr);
    ~CXFontPage() override;

    void SetLOGFONT(const LOGFONTW& lf) { m_lf = lf; }
    void GetLOGFONT(LOGFONTW& lf) const { lf = m_lf; }
    LOGFONTW GetLOGFONT() const { return m_lf; }
    void SetAsianLOGFONT(const LOGFONTW& lf) { m_lfAsian = lf; }
    void GetAsianLOGFONT(LOGFONTW& lf) const { lf = m_lfAsian; }
    // The size in tenths of a millimetre; 0 when none is chosen.
    void SetFontSizeInMM10(int nSize) { m_nSizeMM10 = nSize; }
    int GetFontSizeInMM10() const { return m_nSizeMM10; }
    // The palette index of the text colour (-1: automatic).
    void SetColorIndex(int nIndex) { m_nColorIndex = nIndex; }
    int GetColorIndex() const { return m_nColorIndex; }
    // Shows the font and colour in the controls.
    void LFAndColorToControls();

    BOOL OnInitDialog() override;

protected:
    // Size boxes show points; an empty box means no size chosen.
    void DoDataExchange(CDataExchange* pDX) override;
    CXEnumFont* m_pFontList;
    LOGFONTW m_lf{};
    LOGFONTW m_lfAsian{};
    int m_nSizeMM10 = 0;
    int m_nColorIndex = -1;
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
