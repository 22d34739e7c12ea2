// The look of the command bars: CXTPPaintManager draws with the colour set of its theme and
// measures with its fonts; CXTPColorManager answers the colours by index; CXTPOffice2007Theme
// keeps the image library named for the theme (no image library is read here).
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Geometry.h"
#include "support/qvtool/XTPDefines.h"

class CDC;

class CXTPPaintManager : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPPaintManager)
public:
    explicit CXTPPaintManager(XTPPaintTheme theme = xtpThemeOffice2000);
    ~CXTPPaintManager() override;

    // Makes the global paint manager of the theme (replacing the one there was).
    static void PASCAL SetTheme(XTPPaintTheme paintTheme);
    static void PASCAL SetTheme(int paintTheme) { SetTheme(XTPPaintTheme(paintTheme)); }
    XTPPaintTheme GetCurrentTheme() const { return m_theme; }
    // The theme's colour of an XPCOLOR_* index (0 to XPCOLOR_LAST); the face colour for others.
    COLORREF GetXtremeColor(UINT nIndex) const;
    // Recomputes colours and fonts (after a system change or a new theme).
    virtual void RefreshMetrics();

    HFONT GetRegularFont() const { return m_hFontRegular; }
    HFONT GetRegularBoldFont() const { return m_hFontBold; }
    HFONT GetIconFont() const { return m_hFontIcon; }
    // The ribbon's and bars' font height in pixels (0: the theme's).
    void SetFontHeight(int nHeight);
    int GetFontHeight() const { return m_nFontHeight; }

    BOOL m_bAutoResizeIcons = FALSE;
    int m_nPopupBarTextPadding = 8;

    // A control's background in a state.
    void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                       BOOL bPopuped, XTPBarType barType, XTPBarPosition barPosition) const;
    COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped,
                                   XTPBarType barType, XTPBarPosition barPosition) const;
    int GetPopupBarGripperWidth(CXTPCommandBar* pBar) const;
    void DrawPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy) const;
    void DrawCheckMark(CDC* pDC, CRect rc, COLORREF clr) const;
    void FillCommandBarEntry(CDC* pDC, CXTPCommandBar* pBar) const;

private:
    void CreateFonts();
    void DeleteFonts();
    XTPPaintTheme m_theme;
    COLORREF m_colors[XPCOLOR_LAST + 1];
    HFONT m_hFontRegular = nullptr;
    HFONT m_hFontBold = nullptr;
    HFONT m_hFontIcon = nullptr;
    int m_nFontHeight = 0;
};

// The global paint manager (made with theme 0 on first use).
CXTPPaintManager* AFX_CDECL XTPPaintManager();
// True once a global paint manager exists.
BOOL AFX_CDECL XTPPaintManagerExists();

class CXTPColorManager {
public:
    // The colour of an XPCOLOR_* index in the global paint manager's theme.
    COLORREF GetColor(int nIndex) const;
};
CXTPColorManager* AFX_CDECL XTPColorManager();

class CXTPOffice2007Theme {
public:
    // Remembers the image library and its INI name for the Office 2007 look; the images are
    // not read (the look comes from the colour set).
    static void PASCAL SetImageHandle(HMODULE hResource, LPCTSTR lpszIniFileName);
    static HMODULE PASCAL GetImageHandle();
    static CString PASCAL GetImageIniName();
};
