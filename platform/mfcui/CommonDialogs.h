// The colour and font dialogs. On an X display (the owner, else the main window, shows there)
// they are the user's, as the platform's dialogs. Else no one sits at the screen: a dialog is answered by the test
// script (platform/user/TestInput.h) under the name "Color" or "Font", else cancelled with one
// logged line. Colour answers: value 1, the colour as a number (0x00BBGGRR). Font answers:
// 1 face name, 2 size in tenths of a point, 3 weight, 4 italic, 5 underline, 6 strike-out
// (0 or 1), 7 colour.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/CString.h"

class CWnd;
class CDC;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_ANYCOLOR 0x00000100
#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;
typedef CHOOSECOLORW CHOOSECOLOR;

// The colour dialog as the script answers it (see above): TRUE with the colour in rgbResult,
// FALSE when cancelled or for a null or wrongly sized structure.
BOOL ChooseColorW(LPCHOOSECOLORW lpcc);
#define ChooseColor ChooseColorW

typedef struct tagCHOOSEFONTW {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONTW* lpLogFont;
    INT iPointSize; // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
} CHOOSEFONTW;

class CColorDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual ~CColorDialog();
    // IDOK with the chosen colour in m_cc.rgbResult, else IDCANCEL.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

    CHOOSECOLORW m_cc;

private:
    COLORREF m_custom[16] = {}; // white until the user adds colours
};

class CFontDialog {
public:
    explicit CFontDialog(LOGFONTW* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFontDialog();
    // IDOK with the chosen font in m_lf and m_cf.iPointSize, else IDCANCEL.
    virtual INT_PTR DoModal();
    void GetCurrentFont(LOGFONTW* lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return int(m_lf.lfWeight); }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }

    CHOOSEFONTW m_cf;
    LOGFONTW m_lf;
};
