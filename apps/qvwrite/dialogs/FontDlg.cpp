#include "apps/qvwrite/dialogs/FontDlg.h"

#include "apps/qvwrite/formats/GFontStyle.h"

#include <algorithm>

namespace {
bool IsSet(const GFontStyle& f, WORD bit) { return (f.m_wEffects & bit) != 0; }
bool IsDefined(const GFontStyle& f, WORD bit) { return (f.m_wEffectMask & bit) != 0; }
} // namespace

CWFontDlg::CWFontDlg(GFontStyle* format, BOOL requireComplete, int* result)
    : CXFontPage(1201), m_pFormat(format), m_bRequireComplete(requireComplete), m_pResult(result)
{
    LOGFONTW lf{};
    if (format != nullptr) {
        const GFontStyle& f = *format;
        std::copy_n(f.m_szFaceName, 31, lf.lfFaceName);
        lf.lfCharSet = f.m_nCharSet;
        lf.lfWeight = IsSet(f, GFontStyle::Bold) ? 700 : 400;
        lf.lfItalic = IsSet(f, GFontStyle::Italic) ? 1 : 0;
        lf.lfUnderline = IsSet(f, GFontStyle::Underline) ? 1 : 0;
        lf.lfStrikeOut = IsSet(f, GFontStyle::StrikeOut) ? 1 : 0;
        if ((IsSet(f, GFontStyle::Bold) && !IsDefined(f, GFontStyle::Bold)) ||
            (IsSet(f, GFontStyle::Italic) && !IsDefined(f, GFontStyle::Italic)))
            m_dwFlags |= XFP_MIXED_STYLE;
        if (IsSet(f, GFontStyle::Underline) && !IsDefined(f, GFontStyle::Underline))
            m_dwFlags |= XFP_MIXED_UNDERLINE;
        if (IsSet(f, GFontStyle::StrikeOut) && !IsDefined(f, GFontStyle::StrikeOut))
            m_dwFlags |= XFP_MIXED_STRIKEOUT;
        if (IsSet(f, GFontStyle::Subscript) && !IsDefined(f, GFontStyle::Subscript))
            m_dwFlags |= XFP_MIXED_SUBSCRIPT;
        if (IsSet(f, GFontStyle::Superscript) && !IsDefined(f, GFontStyle::Superscript))
            m_dwFlags |= XFP_MIXED_SUPERSCRIPT;
        SetFontSizeInMM10(std::max(0, f.m_nSize));
        SetColorIndex(f.m_crColor == GFontStyle::AutoColour ? CXColor::kAutomatic
                                                             : CXColor::GetColorIndex(f.m_crColor));
        m_bSubscript = IsSet(f, GFontStyle::Subscript) ? 1 : 0;
        m_bSuperscript = IsSet(f, GFontStyle::Superscript) ? 1 : 0;
    }
    if (result == nullptr)
        m_dwFlags |= XFP_NO_RESULT;
    SetLOGFONT(lf);
    m_nOption1 = 1;
    m_nOption2 = 1;
    m_nResult = 0;
}

CWFontDlg::~CWFontDlg() = default;

BOOL CWFontDlg::OnInitDialog()
{
    CXFontPage::OnInitDialog();
    for (int id : {55249, 55250})
        if (CWnd* w = GetDlgItem(id)) {
            w->EnableWindow(FALSE);
            w->ShowWindow(SW_HIDE);
        }
    return TRUE;
}

void CWFontDlg::OnOK()
{
    m_bStored = false;
    if (m_pFormat == nullptr) {
        CXFontPage::OnOK();
        return;
    }
    GFontStyle f = *m_pFormat;
    f.m_wEffects = 0;
    f.m_wEffectMask = 0;
    const LOGFONTW lf = GetLOGFONT();
    if (lf.lfItalic || lf.lfWeight != 0) {
        f.m_wEffectMask |= GFontStyle::Bold | GFontStyle::Italic;
        if (lf.lfWeight > 699)
            f.m_wEffects |= GFontStyle::Bold;
        if (lf.lfItalic)
            f.m_wEffects |= GFontStyle::Italic;
    }
    // A value above 1 leaves the attribute mixed (undefined).
    auto take = [&f](BYTE value, WORD bit) {
        if (value > 1)
            return;
        f.m_wEffectMask |= bit;
        if (value == 1)
            f.m_wEffects |= bit;
    };
    take(lf.lfUnderline, GFontStyle::Underline);
    if (lf.lfUnderline == 1 && f.m_nUnderlineKind == -1)
        f.m_nUnderlineKind = 0;
    take(lf.lfStrikeOut, GFontStyle::StrikeOut);
    f.m_nSize = GetFontSizeInMM10() == 0 ? -1 : GetFontSizeInMM10();
    take(m_bSubscript, GFontStyle::Subscript);
    take(m_bSuperscript, GFontStyle::Superscript);
    f.m_crColor = GetColorIndex() == CXColor::kAutomatic ? GFontStyle::AutoColour : CXColor::GetColorREF(GetColorIndex());
    std::fill(std::begin(f.m_szFaceName), std::end(f.m_szFaceName), u'\0');
    std::copy_n(lf.lfFaceName, 31, f.m_szFaceName);
    f.m_nCharSet = lf.lfCharSet;
    if (m_bRequireComplete) {
        const WORD styles = GFontStyle::Bold | GFontStyle::Italic | GFontStyle::Underline | GFontStyle::StrikeOut;
        if (f.m_szFaceName[0] == 0 || f.m_nSize == -1 || f.m_crColor == GFontStyle::AutoColour ||
            (f.m_wEffectMask & styles) != styles)
            return;
    }
    f.DropFonts();
    *m_pFormat = f;
    m_pFormat->CreateFonts();
    m_bStored = true;
    if (m_pResult != nullptr)
        *m_pResult = m_nResult;
    CXFontPage::OnOK();
}
