#include "support/qvtool/look/PaintManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/internal/Draw.h"

#include <memory>

IMPLEMENT_DYNAMIC(CXTPPaintManager, CCmdTarget)

namespace {

// The four tones a theme is built from: bar face, highlight, highlight border, text.
struct Tones {
    COLORREF face, faceLight, highlight, highlightBorder, pushed, checked, text, menuFace, gripper, separator;
};

Tones TonesOf(XTPPaintTheme theme)
{
    switch (theme) {
    case xtpThemeOffice2003:
        return {RGB(196, 218, 250), RGB(227, 239, 255), RGB(255, 238, 194), RGB(0, 0, 128), RGB(254, 128, 62),
                RGB(255, 192, 111), RGB(0, 0, 0), RGB(246, 246, 246), RGB(39, 65, 118), RGB(106, 140, 203)};
    case xtpThemeOffice2007:
    case xtpThemeRibbon:
        return {RGB(191, 219, 255), RGB(220, 232, 246), RGB(255, 231, 162), RGB(255, 189, 105), RGB(251, 140, 60),
                RGB(255, 213, 140), RGB(21, 66, 139), RGB(250, 250, 250), RGB(111, 157, 217), RGB(154, 198, 255)};
    case xtpThemeWhidbey:
    case xtpThemeVisualStudio2008:
        return {RGB(236, 233, 216), RGB(250, 249, 245), RGB(193, 210, 238), RGB(49, 106, 197), RGB(152, 181, 226),
                RGB(225, 230, 232), RGB(0, 0, 0), RGB(252, 252, 249), RGB(193, 190, 179), RGB(197, 194, 184)};
    case xtpThemeOfficeXP:
        return {RGB(219, 216, 209), RGB(249, 248, 247), RGB(182, 189, 210), RGB(10, 36, 106), RGB(133, 146, 181),
                RGB(212, 213, 216), RGB(0, 0, 0), RGB(252, 252, 249), RGB(160, 160, 160), RGB(166, 166, 166)};
    default: // Office 2000, native and custom: the system's 3-D colours
        return {RGB(212, 208, 200), RGB(255, 255, 255), RGB(212, 208, 200), RGB(128, 128, 128), RGB(192, 192, 192),
                RGB(234, 232, 228), RGB(0, 0, 0), RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128)};
    }
}

std::unique_ptr<CXTPPaintManager>& GlobalPaintManager()
{
    static std::unique_ptr<CXTPPaintManager> pm;
    return pm;
}

} // namespace

CXTPPaintManager::CXTPPaintManager(XTPPaintTheme theme) : m_theme(theme)
{
    RefreshMetrics();
}

CXTPPaintManager::~CXTPPaintManager() { DeleteFonts(); }

void CXTPPaintManager::SetTheme(XTPPaintTheme paintTheme)
{
    GlobalPaintManager() = std::make_unique<CXTPPaintManager>(paintTheme);
}

COLORREF CXTPPaintManager::GetXtremeColor(UINT nIndex) const
{
    return nIndex <= XPCOLOR_LAST ? m_colors[nIndex] : m_colors[XPCOLOR_TOOLBAR_FACE];
}

void CXTPPaintManager::RefreshMetrics()
{
    const Tones t = TonesOf(m_theme);
    for (COLORREF& c : m_colors)
        c = t.face;
    m_colors[XPCOLOR_BASE] = t.faceLight;
    m_colors[XPCOLOR_TOOLBAR_FACE] = t.face;
    m_colors[XPCOLOR_HIGHLIGHT] = t.highlight;
    m_colors[XPCOLOR_HIGHLIGHT_BORDER] = t.highlightBorder;
    m_colors[XPCOLOR_HIGHLIGHT_PUSHED] = t.pushed;
    m_colors[XPCOLOR_ICONSHADDOW] = RGB(128, 128, 128);
    m_colors[XPCOLOR_GRAYTEXT] = RGB(141, 141, 141);
    m_colors[XPCOLOR_HIGHLIGHT_CHECKED] = t.checked;
    m_colors[XPCOLOR_HIGHLIGHT_CHECKED_BORDER] = t.highlightBorder;
    m_colors[XPCOLOR_TOOLBAR_GRIPPER] = t.gripper;
    m_colors[XPCOLOR_SEPARATOR] = t.separator;
    m_colors[XPCOLOR_DISABLED] = RGB(141, 141, 141);
    m_colors[XPCOLOR_MENUBAR_FACE] = t.menuFace;
    m_colors[XPCOLOR_MENUBAR_EXPANDED] = t.face;
    m_colors[XPCOLOR_MENUBAR_BORDER] = t.gripper;
    m_colors[XPCOLOR_HIGHLIGHT_TEXT] = t.text;
    m_colors[XPCOLOR_TOOLBAR_TEXT] = t.text;
    m_colors[XPCOLOR_PUSHED_TEXT] = t.text;
    m_colors[XPCOLOR_TAB_INACTIVE_BACK] = t.faceLight;
    m_colors[XPCOLOR_TAB_INACTIVE_TEXT] = t.text;
    m_colors[XPCOLOR_HIGHLIGHT_PUSHED_BORDER] = t.highlightBorder;
    m_colors[XPCOLOR_3DFACE] = t.face;
    m_colors[XPCOLOR_3DSHADOW] = t.separator;
    m_colors[XPCOLOR_EDITCTRLBORDER] = t.separator;
    m_colors[XPCOLOR_FRAME] = t.gripper;
    m_colors[XPCOLOR_SPLITTER_FACE] = t.face;
    m_colors[XPCOLOR_LABEL] = t.faceLight;
    m_colors[XPCOLOR_STATICFRAME] = t.separator;
    for (UINT i = XPCOLOR_STATICFRAME + 1; i <= XPCOLOR_LAST; ++i)
        m_colors[i] = (i % 2) ? t.faceLight : t.face;
    m_colors[XPCOLOR_HEADER_LIGHT] = RGB(249, 251, 253);
    m_colors[XPCOLOR_HEADER_CORNER] = RGB(228, 236, 247);
    m_colors[XPCOLOR_SELECTION_FACE] = RGB(197, 214, 232);
    m_colors[XPCOLOR_SELECTION_BORDER] = RGB(153, 180, 209);
    m_colors[XPCOLOR_HEADER_EDGE] = RGB(158, 182, 206);
    m_colors[XPCOLOR_HEADER_FACE] = RGB(233, 238, 244);
    m_colors[XPCOLOR_DISABLED_ARROW] = RGB(141, 141, 141);
    DeleteFonts();
    CreateFonts();
}

void CXTPPaintManager::CreateFonts()
{
    LOGFONTW lf{};
    lf.lfHeight = m_nFontHeight > 0 ? -m_nFontHeight : -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Liberation Sans";
    for (size_t i = 0; i < sizeof face / sizeof face[0] && i < LF_FACESIZE; ++i)
        lf.lfFaceName[i] = face[i];
    m_hFontRegular = ::CreateFontIndirectW(&lf);
    m_hFontIcon = ::CreateFontIndirectW(&lf);
    lf.lfWeight = FW_BOLD;
    m_hFontBold = ::CreateFontIndirectW(&lf);
}

void CXTPPaintManager::DeleteFonts()
{
    for (HFONT* f : {&m_hFontRegular, &m_hFontBold, &m_hFontIcon}) {
        if (*f != nullptr)
            ::DeleteObject(*f);
        *f = nullptr;
    }
}

void CXTPPaintManager::SetFontHeight(int nHeight)
{
    m_nFontHeight = nHeight < 0 ? 0 : nHeight;
    DeleteFonts();
    CreateFonts();
}

void CXTPPaintManager::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                     BOOL bPopuped, XTPBarType, XTPBarPosition) const
{
    if (!bEnabled && !bChecked)
        return;
    COLORREF fill;
    if (bPressed || bPopuped)
        fill = GetXtremeColor(XPCOLOR_HIGHLIGHT_PUSHED);
    else if (bSelected)
        fill = GetXtremeColor(XPCOLOR_HIGHLIGHT);
    else if (bChecked)
        fill = GetXtremeColor(XPCOLOR_HIGHLIGHT_CHECKED);
    else
        return;
    qvtool::FillRect(pDC, rc, fill);
    qvtool::FrameRect(pDC, rc, GetXtremeColor(XPCOLOR_HIGHLIGHT_BORDER));
}

COLORREF CXTPPaintManager::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL, BOOL,
                                                 XTPBarType, XTPBarPosition) const
{
    if (!bEnabled)
        return GetXtremeColor(XPCOLOR_DISABLED);
    if (bPressed)
        return GetXtremeColor(XPCOLOR_PUSHED_TEXT);
    return GetXtremeColor(bSelected ? XPCOLOR_HIGHLIGHT_TEXT : XPCOLOR_TOOLBAR_TEXT);
}

int CXTPPaintManager::GetPopupBarGripperWidth(CXTPCommandBar* pBar) const
{
    return pBar != nullptr && pBar->GetIconSize().cx > 16 ? pBar->GetIconSize().cx + 8 : 24;
}

void CXTPPaintManager::DrawPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy) const
{
    qvtool::FillRect(pDC, CRect(x, y, x + cx, y + cy), GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
}

void CXTPPaintManager::DrawCheckMark(CDC* pDC, CRect rc, COLORREF clr) const
{
    CPoint c = rc.CenterPoint();
    HPEN pen = ::CreatePen(PS_SOLID, 2, clr);
    HGDIOBJ old = ::SelectObject(pDC->m_hDC, pen);
    ::MoveToEx(pDC->m_hDC, c.x - 4, c.y, nullptr);
    ::LineTo(pDC->m_hDC, c.x - 1, c.y + 3);
    ::LineTo(pDC->m_hDC, c.x + 4, c.y - 3);
    ::SelectObject(pDC->m_hDC, old);
    ::DeleteObject(pen);
}

void CXTPPaintManager::FillCommandBarEntry(CDC* pDC, CXTPCommandBar* pBar) const
{
    CRect rc;
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    pBar->GetClientRect(&rc);
    qvtool::FillRect(pDC, rc, GetXtremeColor(pBar->GetType() == xtpBarTypeMenuBar ? XPCOLOR_MENUBAR_FACE : XPCOLOR_TOOLBAR_FACE));
}

CXTPPaintManager* AFX_CDECL XTPPaintManager()
{
    auto& pm = GlobalPaintManager();
    if (!pm)
        pm = std::make_unique<CXTPPaintManager>(xtpThemeOffice2000);
    return pm.get();
}

BOOL AFX_CDECL XTPPaintManagerExists() { return GlobalPaintManager() != nullptr; }

COLORREF CXTPColorManager::GetColor(int nIndex) const { return XTPPaintManager()->GetXtremeColor(UINT(nIndex)); }

CXTPColorManager* AFX_CDECL XTPColorManager()
{
    static CXTPColorManager cm;
    return &cm;
}

namespace {
struct Office2007Images {
    HMODULE hModule = nullptr;
    CString ini;
};
Office2007Images& ThemeImages()
{
    static Office2007Images images;
    return images;
}
} // namespace

void CXTPOffice2007Theme::SetImageHandle(HMODULE hResource, LPCTSTR lpszIniFileName)
{
    ThemeImages().hModule = hResource;
    ThemeImages().ini = lpszIniFileName ? lpszIniFileName : u"";
}

HMODULE CXTPOffice2007Theme::GetImageHandle() { return ThemeImages().hModule; }
CString CXTPOffice2007Theme::GetImageIniName() { return ThemeImages().ini; }
