#include "support/qvshare/dialogs/FontColorPages.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/CodePage.h"
#include "support/qvshare/ui/EnumFont.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

IMPLEMENT_DYNAMIC(CXFontPage, CXHelpPropertyPage)
IMPLEMENT_DYNAMIC(CXColorPage, CXHelpPropertyPage)

#ifndef BST_INDETERMINATE
#define BST_INDETERMINATE 0x0002
#endif

namespace {

constexpr COLORREF kPalette[CXColor::kCount] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};
constexpr const char16_t* kColorNames[CXColor::kCount + 1] = {
    u"Black", u"Maroon", u"Green", u"Olive", u"Navy", u"Purple", u"Teal",  u"Gray",     u"Silver",
    u"Red",   u"Lime",   u"Yellow", u"Blue", u"Fuchsia", u"Aqua", u"White", u"Automatic",
};

// The scripts of the character-set list.
struct Script {
    const char16_t* name;
    BYTE charset;
};
constexpr Script kScripts[] = {
    {u"Western", ANSI_CHARSET},       {u"Central European", EASTEUROPE_CHARSET}, {u"Cyrillic", RUSSIAN_CHARSET},
    {u"Greek", GREEK_CHARSET},        {u"Turkish", TURKISH_CHARSET},           {u"Baltic", BALTIC_CHARSET},
    {u"Hebrew", HEBREW_CHARSET},      {u"Arabic", ARABIC_CHARSET},             {u"Vietnamese", VIETNAMESE_CHARSET},
    {u"Thai", THAI_CHARSET},          {u"Japanese", SHIFTJIS_CHARSET},         {u"Korean", HANGUL_CHARSET},
    {u"Chinese Simplified", GB2312_CHARSET}, {u"Chinese Traditional", CHINESEBIG5_CHARSET}, {u"Symbol", SYMBOL_CHARSET},
};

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

void AddItem(HWND combo, const char16_t* text, LPARAM data)
{
    LRESULT i = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (i >= 0)
        ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(i), data);
}

// Selects the entry whose item data is `data`; none when no entry has it.
void SelectByData(HWND combo, LPARAM data)
{
    LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (::SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0) == data) {
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
}

// The item data of the chosen entry; `fallback` when none is chosen.
LPARAM ChosenData(HWND combo, LPARAM fallback)
{
    LRESULT sel = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return sel >= 0 ? ::SendMessageW(combo, CB_GETITEMDATA, WPARAM(sel), 0) : fallback;
}

int ScreenPixelsPerInch()
{
    HDC dc = ::GetDC(nullptr);
    int ppi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    return ppi > 0 ? ppi : 96;
}

// A size box's text: points with at most one half.
CString PointsText(double points)
{
    double rounded = std::round(points * 2) / 2;
    CString size;
    if (std::fabs(rounded - std::round(rounded)) < 0.01)
        size.Format(u"%d", int(std::lround(rounded)));
    else
        size.Format(u"%d.5", int(rounded));
    return size;
}

// The size a pixel height was made from: the whole size whose height rounds to it before the
// half size nearest (11 points at 96 pixels an inch are 15 pixels, which are 11.25 points).
CString PointsOfHeight(LONG height, int ppi)
{
    const LONG pixels = std::abs(height);
    const long whole = std::lround(pixels * 72.0 / ppi);
    if (whole >= 1 && std::lround(whole * double(ppi) / 72.0) == pixels)
        return PointsText(double(whole));
    return PointsText(pixels * 72.0 / ppi);
}

// The points a size box's text gives: a number from 1 to 1638, else none.
bool PointsOfText(const CString& text, double& points)
{
    CString size = text;
    size.Trim();
    if (size.IsEmpty())
        return false;
    std::string narrow;
    for (int i = 0; i < size.GetLength(); ++i)
        narrow += size[i] < 0x80 ? char(size[i]) : '?';
    char* end = nullptr;
    points = std::strtod(narrow.c_str(), &end);
    return end != narrow.c_str() && *end == 0 && points >= 1 && points <= 1638;
}

// A check box state from a value and its mixed flag.
int CheckState(BYTE value, bool mixed) { return mixed || value > 1 ? BST_INDETERMINATE : value ? BST_CHECKED : BST_UNCHECKED; }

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

COLORREF CXColor::GetColorREF(int nIndex)
{
    if (nIndex == kAutomatic)
        return ::GetSysColor(COLOR_WINDOWTEXT);
    return nIndex >= 0 && nIndex < kCount ? kPalette[nIndex] : RGB(0, 0, 0);
}

CString CXColor::GetColorName(int nIndex)
{
    return nIndex >= 0 && nIndex <= kAutomatic ? CString(kColorNames[nIndex]) : CString();
}

BEGIN_MESSAGE_MAP(CXFontPage, CXHelpPropertyPage)
    ON_CBN_EDITCHANGE(XS_IDC_FONT_FACE, &CXFontPage::OnEditchangeFontnames)
    ON_CBN_SELCHANGE(XS_IDC_FONT_FACE, &CXFontPage::OnSelchangeFontnames)
    ON_CBN_EDITCHANGE(XS_IDC_FONT_SIZE, &CXFontPage::OnEditchangeFontsizes)
    ON_CBN_SELCHANGE(XS_IDC_FONT_SIZE, &CXFontPage::OnSelchangeFontsizes)
    ON_CBN_EDITCHANGE(XS_IDC_FONT_STYLE, &CXFontPage::OnEditchangeFontstyles)
    ON_CBN_SELCHANGE(XS_IDC_FONT_STYLE, &CXFontPage::OnSelchangeFontstyles)
    ON_CBN_SELCHANGE(XS_IDC_FONT_CHARSET, &CXFontPage::OnSelchangeCharset)
    ON_CBN_SELCHANGE(XS_IDC_FONT_COLOR, &CXFontPage::OnSelchangeColor)
    ON_BN_CLICKED(XS_IDC_FONT_UNDERLINE, &CXFontPage::OnUnderline)
    ON_BN_CLICKED(XS_IDC_FONT_STRIKEOUT, &CXFontPage::OnStrikeout)
    ON_BN_CLICKED(XS_IDC_FONT_SUBSCRIPT, &CXFontPage::OnSubscript)
    ON_BN_CLICKED(XS_IDC_FONT_SUPERSCRIPT, &CXFontPage::OnSuperscript)
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CXFontPage::CXFontPage(UINT nIDTemplate, CXEnumFont* pFontList) : CXHelpPropertyPage(nIDTemplate), m_pFontList(pFontList)
{
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lfAsian = m_lf;
}

CXFontPage::~CXFontPage()
{
    if (m_hSampleFont != nullptr)
        ::DeleteObject(m_hSampleFont);
}

BOOL CXFontPage::OnInitDialog()
{
    FillFaces(::GetDlgItem(m_hWnd, XS_IDC_FONT_FACE), m_pFontList);
    FillFaces(::GetDlgItem(m_hWnd, XS_IDC_FONT_ASIANFACE), m_pFontList);
    if (HWND style = ::GetDlgItem(m_hWnd, XS_IDC_FONT_STYLE))
        for (const char16_t* s : {u"Regular", u"Italic", u"Bold", u"Bold Italic"})
            ::SendMessageW(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    if (HWND sizes = ::GetDlgItem(m_hWnd, XS_IDC_FONT_SIZE))
        for (INT_PTR i = 0; i < CXEnumFont::m_TrueTypeFontSizes.GetSize(); ++i) {
            CString s;
            s.Format(u"%u", CXEnumFont::m_TrueTypeFontSizes[i]);
            ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.GetString()));
        }
    if (HWND scripts = ::GetDlgItem(m_hWnd, XS_IDC_FONT_CHARSET))
        for (const Script& script : kScripts)
            AddItem(scripts, script.name, script.charset);
    if (HWND color = ::GetDlgItem(m_hWnd, XS_IDC_FONT_COLOR)) {
        AddItem(color, kColorNames[CXColor::kAutomatic], CXColor::kAutomatic);
        for (int i = 0; i < CXColor::kCount; ++i)
            AddItem(color, kColorNames[i], i);
    }
    BOOL result = CXHelpPropertyPage::OnInitDialog();
    UpdateSample();
    return result;
}

void CXFontPage::LFAndColorToControls()
{
    if (m_hWnd != nullptr) {
        UpdateData(FALSE);
        UpdateSample();
    }
}

void CXFontPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    const bool save = pDX->m_bSaveAndValidate != FALSE;
    auto item = [this](int id) { return ::GetDlgItem(m_hWnd, id); };

    CString face = FaceOf(m_lf), asian = FaceOf(m_lfAsian);
    if (item(XS_IDC_FONT_FACE) != nullptr)
        DDX_Text(pDX, XS_IDC_FONT_FACE, face);
    if (item(XS_IDC_FONT_ASIANFACE) != nullptr)
        DDX_Text(pDX, XS_IDC_FONT_ASIANFACE, asian);

    // Style: none chosen while it is mixed.
    int style = (m_lf.lfItalic ? 1 : 0) | (m_lf.lfWeight >= FW_BOLD ? 2 : 0);
    if (HWND h = item(XS_IDC_FONT_STYLE)) {
        if (!save)
            ::SendMessageW(h, CB_SETCURSEL, (m_dwFlags & XFP_MIXED_STYLE) ? WPARAM(-1) : WPARAM(style), 0);
        else
            style = int(::SendMessageW(h, CB_GETCURSEL, 0, 0));
    }

    // Effects: three states, the third one mixed.
    struct Effect {
        int id;
        BYTE* value;
        DWORD mixed;
    } effects[] = {
        {XS_IDC_FONT_UNDERLINE, &m_lf.lfUnderline, XFP_MIXED_UNDERLINE},
        {XS_IDC_FONT_STRIKEOUT, &m_lf.lfStrikeOut, XFP_MIXED_STRIKEOUT},
        {XS_IDC_FONT_SUBSCRIPT, &m_bSubscript, XFP_MIXED_SUBSCRIPT},
        {XS_IDC_FONT_SUPERSCRIPT, &m_bSuperscript, XFP_MIXED_SUPERSCRIPT},
    };
    BYTE effectValues[4];
    for (size_t i = 0; i < std::size(effects); ++i) {
        effectValues[i] = *effects[i].value;
        HWND h = item(effects[i].id);
        if (h == nullptr)
            continue;
        if (!save) {
            ::SendMessageW(h, BM_SETCHECK, WPARAM(CheckState(*effects[i].value, (m_dwFlags & effects[i].mixed) != 0)), 0);
        } else {
            LRESULT state = ::SendMessageW(h, BM_GETCHECK, 0, 0);
            effectValues[i] = BYTE(state == BST_INDETERMINATE ? 2 : state == BST_CHECKED ? 1 : 0);
        }
    }

    // The size: points from tenths of a millimetre, else from the font's height.
    const int ppi = ScreenPixelsPerInch();
    CString size;
    if (!save) {
        if (m_nSizeMM10 > 0)
            size = PointsText(m_nSizeMM10 * 72.0 / 254.0);
        else if (m_lf.lfHeight != 0)
            size = PointsOfHeight(m_lf.lfHeight, ppi);
    }
    if (item(XS_IDC_FONT_SIZE) != nullptr)
        DDX_Text(pDX, XS_IDC_FONT_SIZE, size);

    HWND scripts = item(XS_IDC_FONT_CHARSET);
    HWND color = item(XS_IDC_FONT_COLOR);
    // The default character set is the Western script's until the user chooses another.
    const bool defaultScript = m_lf.lfCharSet == DEFAULT_CHARSET;
    if (!save) {
        if (scripts != nullptr)
            SelectByData(scripts, defaultScript ? ANSI_CHARSET : m_lf.lfCharSet);
        if (color != nullptr)
            SelectByData(color, m_nColorIndex);
        return;
    }

    // Saving: everything is checked before anything is kept.
    int sizeMM10 = 0;
    LONG height = m_lf.lfHeight;
    size.Trim();
    if (item(XS_IDC_FONT_SIZE) == nullptr) {
        sizeMM10 = m_nSizeMM10;
    } else if (!size.IsEmpty()) {
        double points = 0;
        if (!PointsOfText(size, points)) {
            ::MessageBoxW(m_hWnd, u"The size must be a number from 1 to 1638.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            pDX->PrepareEditCtrl(XS_IDC_FONT_SIZE);
            pDX->Fail();
        }
        sizeMM10 = int(std::lround(points * 254.0 / 72.0));
        height = -LONG(std::lround(points * ppi / 72.0));
    }
    m_nSizeMM10 = sizeMM10;
    m_lf.lfHeight = height;
    SetFace(m_lf, face);
    SetFace(m_lfAsian, asian);
    if (style >= 0) {
        m_lf.lfItalic = BYTE((style & 1) != 0);
        m_lf.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
    } else if (m_dwFlags & XFP_MIXED_STYLE) {
        // Still mixed: no weight given, not italic.
        m_lf.lfItalic = 0;
        m_lf.lfWeight = 0;
    }
    for (size_t i = 0; i < std::size(effects); ++i)
        *effects[i].value = effectValues[i];
    if (scripts != nullptr)
        if (const LPARAM chosen = ChosenData(scripts, m_lf.lfCharSet); !defaultScript || chosen != ANSI_CHARSET)
            m_lf.lfCharSet = BYTE(chosen);
    if (color != nullptr)
        m_nColorIndex = int(ChosenData(color, m_nColorIndex));
}

void CXFontPage::UpdateSample(bool fromSizeList)
{
    HWND sample = ::GetDlgItem(m_hWnd, XS_IDC_FONT_SAMPLE);
    if (sample == nullptr)
        return;
    LOGFONTW lf = m_lf;
    WCHAR face[LF_FACESIZE]{};
    if (HWND h = ::GetDlgItem(m_hWnd, XS_IDC_FONT_FACE); h != nullptr && ::GetWindowTextW(h, face, LF_FACESIZE) > 0)
        SetFace(lf, CString(face));
    if (HWND h = ::GetDlgItem(m_hWnd, XS_IDC_FONT_STYLE)) {
        LRESULT style = ::SendMessageW(h, CB_GETCURSEL, 0, 0);
        if (style >= 0) {
            lf.lfItalic = BYTE((style & 1) != 0);
            lf.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
        }
    }
    // The size as the size box shows it, or as its list's entry just chosen shows it (the field
    // follows the list only after the notification); a size not yet a number keeps the last.
    if (HWND h = ::GetDlgItem(m_hWnd, XS_IDC_FONT_SIZE)) {
        CString text;
        LRESULT sel = fromSizeList ? ::SendMessageW(h, CB_GETCURSEL, 0, 0) : CB_ERR;
        if (sel >= 0 && ::SendMessageW(h, CB_GETLBTEXTLEN, WPARAM(sel), 0) < 32) {
            WCHAR entry[32]{};
            ::SendMessageW(h, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(entry));
            text = entry;
        } else {
            WCHAR typed[32]{};
            ::GetWindowTextW(h, typed, 32);
            text = typed;
        }
        double points = 0;
        if (PointsOfText(text, points))
            m_lSampleHeight = -LONG(std::lround(points * ScreenPixelsPerInch() / 72.0));
        if (m_lSampleHeight != 0)
            lf.lfHeight = m_lSampleHeight;
    }
    lf.lfUnderline = BYTE(IsDlgButtonChecked(XS_IDC_FONT_UNDERLINE) == BST_CHECKED);
    lf.lfStrikeOut = BYTE(IsDlgButtonChecked(XS_IDC_FONT_STRIKEOUT) == BST_CHECKED);
    HFONT font = ::CreateFontIndirectW(&lf);
    ::SendMessageW(sample, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_hSampleFont != nullptr)
        ::DeleteObject(m_hSampleFont);
    m_hSampleFont = font;
    ::SetWindowTextW(sample, u"AaBbYyZz");
}

void CXFontPage::ToggleCheck(int nID)
{
    // A click ends a mixed state: checked, then unchecked, then checked again.
    UINT state = IsDlgButtonChecked(nID);
    CheckDlgButton(nID, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

void CXFontPage::OnEditchangeFontnames()
{
    m_nResult |= XFP_CHANGED_FACE;
    UpdateSample();
}
void CXFontPage::OnSelchangeFontnames()
{
    // The edit field follows the list only after this notification: take the chosen entry.
    if (HWND h = ::GetDlgItem(m_hWnd, XS_IDC_FONT_FACE)) {
        LRESULT sel = ::SendMessageW(h, CB_GETCURSEL, 0, 0);
        WCHAR text[LF_FACESIZE]{};
        if (sel >= 0 && ::SendMessageW(h, CB_GETLBTEXTLEN, WPARAM(sel), 0) < LF_FACESIZE) {
            ::SendMessageW(h, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
            ::SetWindowTextW(h, text);
        }
    }
    OnEditchangeFontnames();
}
void CXFontPage::OnEditchangeFontsizes()
{
    m_nResult |= XFP_CHANGED_SIZE;
    UpdateSample();
}
void CXFontPage::OnSelchangeFontsizes()
{
    m_nResult |= XFP_CHANGED_SIZE;
    UpdateSample(true);
}
void CXFontPage::OnEditchangeFontstyles()
{
    m_nResult |= XFP_CHANGED_STYLE;
    UpdateSample();
}
void CXFontPage::OnSelchangeFontstyles() { OnEditchangeFontstyles(); }
void CXFontPage::OnSelchangeCharset() { m_nResult |= XFP_CHANGED_CHARSET; }
void CXFontPage::OnSelchangeColor()
{
    m_nResult |= XFP_CHANGED_COLOR;
    RedrawSample();
}

COLORREF CXFontPage::SampleColor() const
{
    HWND color = ::GetDlgItem(m_hWnd, XS_IDC_FONT_COLOR);
    return CXColor::GetColorREF(color != nullptr ? int(ChosenData(color, m_nColorIndex)) : m_nColorIndex);
}

void CXFontPage::RedrawSample()
{
    if (HWND sample = ::GetDlgItem(m_hWnd, XS_IDC_FONT_SAMPLE))
        ::InvalidateRect(sample, nullptr, TRUE);
}

HBRUSH CXFontPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CXHelpPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
    // The control by its handle: a control without a CWnd of its own comes as none.
    const MSG* m = GetCurrentMessage();
    const HWND control = pWnd != nullptr ? pWnd->m_hWnd : m != nullptr ? reinterpret_cast<HWND>(m->lParam) : nullptr;
    if (control != nullptr && control == ::GetDlgItem(m_hWnd, XS_IDC_FONT_SAMPLE) && pDC != nullptr)
        ::SetTextColor(pDC->GetSafeHdc(), SampleColor());
    return brush;
}

void CXFontPage::OnUnderline()
{
    ToggleCheck(XS_IDC_FONT_UNDERLINE);
    m_nResult |= XFP_CHANGED_UNDERLINE;
    UpdateSample();
}

void CXFontPage::OnStrikeout()
{
    ToggleCheck(XS_IDC_FONT_STRIKEOUT);
    m_nResult |= XFP_CHANGED_STRIKEOUT;
    UpdateSample();
}

void CXFontPage::OnSubscript()
{
    // Subscript and superscript exclude each other.
    ToggleCheck(XS_IDC_FONT_SUBSCRIPT);
    if (IsDlgButtonChecked(XS_IDC_FONT_SUBSCRIPT) == BST_CHECKED)
        CheckDlgButton(XS_IDC_FONT_SUPERSCRIPT, BST_UNCHECKED);
    m_nResult |= XFP_CHANGED_SCRIPT;
}

void CXFontPage::OnSuperscript()
{
    ToggleCheck(XS_IDC_FONT_SUPERSCRIPT);
    if (IsDlgButtonChecked(XS_IDC_FONT_SUPERSCRIPT) == BST_CHECKED)
        CheckDlgButton(XS_IDC_FONT_SUBSCRIPT, BST_UNCHECKED);
    m_nResult |= XFP_CHANGED_SCRIPT;
}

void CXFontPage::OnDestroy()
{
    if (HWND sample = ::GetDlgItem(m_hWnd, XS_IDC_FONT_SAMPLE))
        ::SendMessageW(sample, WM_SETFONT, 0, FALSE);
    CXHelpPropertyPage::OnDestroy();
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
        for (int i = 0; i < CXColor::kCount; ++i)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kColorNames[i]));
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
