#include "support/qvshare/dialogs/FontColorPages.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "support/qvshare/ui/EnumFont.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

IMPLEMENT_DYNAMIC(CXFontPage, CXHelpPropertyPage)
IMPLEMENT_DYNAMIC(CXColorPage, CXHelpPropertyPage)

namespace {

constexpr COLORREF kPalette[CXColor::kCount] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

CString ColorText(COLORREF c)
{
    CString s;
    s.Format(u"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return s;
}

CString FaceOf(const LOGFONTW& lf) { return CString(lf.lfFaceName); }

void SetFace(LOGFONTW& lf, const CString& face)
{
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    for (int i = 0; i < face.GetLength() && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
}

int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    if (lf->lfFaceName[0] != u'@')
        reinterpret_cast<std::set<CString>*>(lp)->insert(CString(lf->lfFaceName));
    return 1;
}

void FillFaces(HWND combo, CXEnumFont* fonts)
{
    if (combo == nullptr)
        return;
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::set<CString> faces;
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->GetCount(); ++i)
            faces.insert(fonts->GetAt(i)->GetFaceName());
    } else {
        HDC dc = ::GetDC(nullptr);
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        ::EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
        ::ReleaseDC(nullptr, dc);
    }
    for (const CString& f : faces)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.GetString()));
}

} // namespace

int CXColor::GetColorIndex(COLORREF clr)
{
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < kCount; ++i) {
        long long dr = GetRValue(clr) - GetRValue(kPalette[i]), dg = GetGValue(clr) - GetGValue(kPalette[i]),
                  db = GetBValue(clr) - GetBValue(kPalette[i]);
        long long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

COLORREF CXColor::GetColorREF(int nIndex) { return nIndex >= 0 && nIndex < kCount ? kPalette[nIndex] : RGB(0, 0, 0); }

CXFontPage::CXFontPage(UINT nIDTemplate, CXEnumFont* pFontList) : CXHelpPropertyPage(nIDTemplate), m_pFontList(pFontList)
{
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lfAsian = m_lf;
}

CXFontPage::~CXFontPage() = default;

BOOL CXFontPage::OnInitDialog()
{
    FillFaces(::GetDlgItem(m_hWnd, XS_IDC_FONT_FACE), m_pFontList);
    FillFaces(::GetDlgItem(m_hWnd, XS_IDC_FONT_ASIANFACE), m_pFontList);
    if (HWND style = ::GetDlgItem(m_hWnd, XS_IDC_FONT_STYLE))
        for (const char16_t* s : {u"Regular", u"Italic", u"Bold", u"Bold Italic"})
            ::SendMessageW(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    if (HWND color = ::GetDlgItem(m_hWnd, XS_IDC_FONT_COLOR)) {
        ::SendMessageW(color, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Automatic"));
        for (COLORREF c : kPalette)
            ::SendMessageW(color, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ColorText(c).GetString()));
    }
    return CXHelpPropertyPage::OnInitDialog();
}

void CXFontPage::LFAndColorToControls()
{
    if (m_hWnd != nullptr)
        UpdateData(FALSE);
}

void CXFontPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    CString face = FaceOf(m_lf), asian = FaceOf(m_lfAsian);
    DDX_Text(pDX, XS_IDC_FONT_FACE, face);
    if (::GetDlgItem(m_hWnd, XS_IDC_FONT_ASIANFACE) != nullptr)
        DDX_Text(pDX, XS_IDC_FONT_ASIANFACE, asian);
    int style = (m_lf.lfItalic ? 1 : 0) | (m_lf.lfWeight >= FW_BOLD ? 2 : 0);
    DDX_CBIndex(pDX, XS_IDC_FONT_STYLE, style);
    int colour = m_nColorIndex + 1;
    DDX_CBIndex(pDX, XS_IDC_FONT_COLOR, colour);
    int underline = m_lf.lfUnderline ? 1 : 0, strike = m_lf.lfStrikeOut ? 1 : 0;
    DDX_Check(pDX, XS_IDC_FONT_UNDERLINE, underline);
    DDX_Check(pDX, XS_IDC_FONT_STRIKEOUT, strike);
    // The size box: points with one decimal from tenths of a millimetre.
    CString size;
    if (!pDX->m_bSaveAndValidate && m_nSizeMM10 > 0) {
        double points = m_nSizeMM10 * 72.0 / 254.0;
        double rounded = std::round(points * 2) / 2;
        if (std::fabs(rounded - std::round(rounded)) < 0.01)
            size.Format(u"%d", int(std::lround(rounded)));
        else
            size.Format(u"%d.5", int(rounded));
    }
    DDX_Text(pDX, XS_IDC_FONT_SIZE, size);
    if (!pDX->m_bSaveAndValidate)
        return;
    size.Trim();
    int sizeMM10 = 0;
    if (!size.IsEmpty()) {
        std::string narrow;
        for (int i = 0; i < size.GetLength(); ++i)
            narrow += size[i] < 0x80 ? char(size[i]) : '?';
        char* end = nullptr;
        double points = std::strtod(narrow.c_str(), &end);
        if (end == narrow.c_str() || *end != 0 || !(points >= 1) || points > 1638) {
            ::MessageBoxW(m_hWnd, u"The size must be a number from 1 to 1638.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        sizeMM10 = int(std::lround(points * 254.0 / 72.0));
        m_lf.lfHeight = -int(std::lround(points * 96.0 / 72.0));
    }
    m_nSizeMM10 = sizeMM10;
    SetFace(m_lf, face);
    SetFace(m_lfAsian, asian);
    m_lf.lfItalic = BYTE((style & 1) != 0);
    m_lf.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
    m_lf.lfUnderline = BYTE(underline != 0);
    m_lf.lfStrikeOut = BYTE(strike != 0);
    m_nColorIndex = colour - 1;
}

CXColorPage::CXColorPage(UINT nIDTemplate) : CXHelpPropertyPage(nIDTemplate) {}
CXColorPage::~CXColorPage() = default;

void CXColorPage::SetButtonColor(COLORREF clr)
{
    m_clr = clr;
    if (m_hWnd != nullptr)
        UpdateData(FALSE);
}

BOOL CXColorPage::OnInitDialog()
{
    if (HWND list = ::GetDlgItem(m_hWnd, XS_IDC_COLOR_LIST))
        for (COLORREF c : kPalette)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ColorText(c).GetString()));
    return CXHelpPropertyPage::OnInitDialog();
}

void CXColorPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    HWND list = ::GetDlgItem(m_hWnd, XS_IDC_COLOR_LIST);
    if (list == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(CXColor::GetColorIndex(m_clr)), 0);
        return;
    }
    LRESULT sel = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (sel >= 0)
        m_clr = CXColor::GetColorREF(int(sel));
}
