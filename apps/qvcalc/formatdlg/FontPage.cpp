#include "apps/qvcalc/formatdlg/FontPage.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int ScreenDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The index of a face in the application's font list; -1 when the list does not hold it.
int FindFontIndex(std::u16string_view face)
{
    for (int i = 0; i < 4096; ++i) {
        const std::u16string name = GetFontNameByIndex(i);
        if (name.empty())
            return -1;
        if (name == face)
            return i;
    }
    return -1;
}

// Whole points as a whole number, else with the hundredths it needs (8.5, 8.25).
std::u16string SizeText(int twips)
{
    char text[16];
    if (twips % 20 == 0)
        std::snprintf(text, sizeof text, "%d", twips / 20);
    else if (twips * 5 % 10 == 0)
        std::snprintf(text, sizeof text, "%d.%d", twips / 20, twips * 5 % 100 / 10);
    else
        std::snprintf(text, sizeof text, "%d.%02d", twips / 20, twips * 5 % 100);
    return std::u16string(text, text + std::strlen(text));
}

// The points a size text gives; false for anything but a number.
bool PointsOf(std::u16string_view text, double& points)
{
    std::string narrow;
    for (char16_t c : text)
        if (c != u' ')
            narrow += c < 0x80 ? char(c) : '?';
    if (narrow.empty())
        return false;
    char* end = nullptr;
    points = std::strtod(narrow.c_str(), &end);
    return end != narrow.c_str() && *end == 0;
}

// The LOGFONT height of a size in twentieths of a point, on the screen.
LONG HeightOf(int twips) { return -LONG(std::lround(twips * double(ScreenDpi()) / 1440.0)); }

} // namespace

CSFontPage::CSFontPage() : CXFontPage(XS_IDD_FONTPAGE, nullptr) {}

BOOL CSFontPage::OnInitDialog()
{
    m_initialised = true;
    CXFontPage::OnInitDialog();
    for (int id : {55109, 55110, 55117, 55249, 55250})
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(h, SW_HIDE);
    // The colour picker: the palette's entries 16 to 55 as swatches, over the template's list.
    if (HWND place = ::GetDlgItem(m_hWnd, 55112)) {
        RECT r{};
        ::GetWindowRect(place, &r);
        POINT tl{r.left, r.top};
        ::ScreenToClient(m_hWnd, &tl);
        ::ShowWindow(place, SW_HIDE);
        const RECT box{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
        if (m_colourBox.Create(box, this, CSIDC_FONT_COLOUR)) {
            ::SetWindowPos(m_colourBox.m_hWnd, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            m_colourBox.SelectPaletteIndex(m_picker + 16);
        }
    }
    return TRUE;
}

void CSFontPage::LoadFromFormat(const CSFormat& format)
{
    m_loaded = format;
    const CSCellFormat& f = format.Record();
    const CSAppSettings& s = CSAppSettings::Get();
    LOGFONTW lf{};
    const bool bold = f.IsSet(CSCF_BOLD) ? (f.style & 1) != 0 : s.fontBold;
    lf.lfWeight = bold ? 700 : 400;
    m_sizeTwips = f.IsSet(CSCF_SIZE) && f.size ? f.SizeTwips() : std::max(int(s.fontSize), 1) * 20;
    lf.lfHeight = HeightOf(m_sizeTwips);
    lf.lfItalic = f.IsSet(CSCF_ITALIC) ? (f.style >> 1) & 1 : s.fontItalic;
    lf.lfUnderline = f.IsSet(CSCF_UNDERLINE) ? (f.style >> 2) & 1 : 0;
    lf.lfStrikeOut = f.IsSet(CSCF_STRIKEOUT) ? (f.style >> 3) & 1 : 0;
    lf.lfCharSet = f.IsSet(CSCF_CHARSET) ? f.charSet : 1;
    std::u16string face = f.IsSet(CSCF_FONT) ? GetFontNameByIndex(f.fontIndex) : std::u16string();
    if (face.empty())
        face = GetDefaultFontName();
    std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), lf.lfFaceName);
    SetLOGFONT(lf);
    const int colour = int(f.GetTextColor()) - 16;
    m_picker = colour < 0 || colour > 40 ? 0 : colour;
    if (m_hWnd) {
        LFAndColorToControls();
        ShowSize();
        m_colourBox.SelectPaletteIndex(m_picker + 16);
        RedrawSample();
    }
}

void CSFontPage::ShowSize()
{
    // The shared page shows the size its pixel height gives (8 for 8.5 points); the exact one.
    if (HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, CSIDC_FONT_SIZES) : nullptr; box && m_sizeTwips > 0)
        ::SetWindowTextW(box, SizeText(m_sizeTwips).c_str());
}

void CSFontPage::DoDataExchange(CDataExchange* pDX)
{
    HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, CSIDC_FONT_SIZES) : nullptr;
    std::u16string typed;
    if (pDX->m_bSaveAndValidate && box) {
        char16_t text[64] = {};
        ::GetWindowTextW(box, text, 63);
        typed = text;
    }
    double points = 0;
    // Only a size the user changed is checked: a cell's own size stays as it is. Text that is
    // not the size shown counts as changed, whether or not the box told of the change.
    const bool blank = typed.find_first_not_of(u' ') == std::u16string::npos;
    const bool shownSize = m_sizeTwips > 0 && typed == SizeText(m_sizeTwips);
    const bool sized = !blank && ((m_changes.Record().flags & CSCF_SIZE) || !shownSize);
    if (sized && (!PointsOf(typed, points) || !CSCellFormat::IsTypedSize(points))) {
        AfxMessageBox(u"The size must be a number from 1 to 254.", MB_OK | MB_ICONEXCLAMATION);
        pDX->PrepareEditCtrl(CSIDC_FONT_SIZES);
        pDX->Fail();
    }
    CXFontPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        ShowSize();
    else if (sized) {
        m_sizeTwips = CSCellFormat::PointsToTwips(points);
        Touch(CSCF_SIZE);
    }
}

void CSFontPage::LoadFromStyle(const CSFormat& style)
{
    m_changes = style;
    m_changes.SetName(std::nullopt);
    LoadFromFormat(style);
}

void CSFontPage::ChooseColour(int pickerIndex)
{
    m_picker = std::clamp(pickerIndex, 0, 40);
    m_changes.Record().SetTextColor(m_picker + 16);
    Touch(CSCF_TEXTCOLOR);
    RedrawSample();
}

COLORREF CSFontPage::SampleColor() const
{
    return m_colourBox.m_hWnd ? m_colourBox.SwatchColour(m_picker) : CXFontPage::SampleColor();
}

void CSFontPage::ChooseCharSet(BYTE charSet)
{
    m_changes.Record().charSet = charSet;
    Touch(CSCF_CHARSET);
}

void CSFontPage::WriteToFormat(CSFormat& result)
{
    const LOGFONTW lf = GetLOGFONT();
    CSCellFormat& out = result.Record();
    const DWORD changed = m_changes.Record().flags;
    auto clear = [&](DWORD flag) { out.flags &= ~flag; };
    clear(CSCF_FONT | CSCF_SIZE | CSCF_CHARSET | CSCF_BOLD | CSCF_ITALIC | CSCF_UNDERLINE | CSCF_STRIKEOUT |
          CSCF_TEXTCOLOR);
    if (changed & CSCF_FONT) {
        const int index = FindFontIndex(lf.lfFaceName);
        if (index >= 0) {
            out.fontIndex = short(index);
            out.flags |= CSCF_FONT;
        }
    }
    if (changed & CSCF_SIZE) {
        // The exact size unless the font was given another height since.
        if (m_sizeTwips > 0 && lf.lfHeight == HeightOf(m_sizeTwips))
            out.SetSizeTwips(m_sizeTwips);
        else
            out.SetSizeTwips(CSCellFormat::PointsToTwips(-MulDiv(lf.lfHeight, 72, ScreenDpi())));
    }
    if (changed & CSCF_CHARSET) {
        out.charSet = m_changes.Record().charSet;
        out.flags |= CSCF_CHARSET;
    }
    // The style list stands for bold and italic together.
    if (changed & CSCF_ITALIC) {
        out.SetItalic(lf.lfItalic != 0);
        out.SetBold(lf.lfWeight != 400);
    }
    if (changed & CSCF_UNDERLINE)
        out.SetUnderline(lf.lfUnderline != 0);
    if (changed & CSCF_STRIKEOUT)
        out.SetStrikeout(lf.lfStrikeOut != 0);
    if (changed & CSCF_TEXTCOLOR)
        out.SetTextColor(m_picker + 16);
}

BOOL CSFontPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const bool edit = code == CBN_EDITCHANGE, select = code == CBN_SELCHANGE;
    switch (id) {
    case CSIDC_FONT_NAMES:
        if (edit || select) {
            edit ? OnEditchangeFontnames() : OnSelchangeFontnames();
            Touch(CSCF_FONT);
            return TRUE;
        }
        break;
    case CSIDC_FONT_SIZES:
        if (edit || select) {
            edit ? OnEditchangeFontsizes() : OnSelchangeFontsizes();
            Touch(CSCF_SIZE);
            return TRUE;
        }
        break;
    case CSIDC_FONT_STYLES:
        if (edit || select) {
            edit ? OnEditchangeFontstyles() : OnSelchangeFontstyles();
            Touch(CSCF_ITALIC);
            return TRUE;
        }
        break;
    case CSIDC_FONT_UNDERLINE:
        OnUnderline();
        Touch(CSCF_UNDERLINE);
        return TRUE;
    case CSIDC_FONT_STRIKEOUT:
        OnStrikeout();
        Touch(CSCF_STRIKEOUT);
        return TRUE;
    case CSIDC_FONT_CHARSET:
        if (select) {
            HWND box = ::GetDlgItem(m_hWnd, id);
            const LRESULT sel = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
            ChooseCharSet(BYTE(::SendMessageW(box, CB_GETITEMDATA, WPARAM(sel), 0)));
            return TRUE;
        }
        break;
    case CSIDC_FONT_COLOUR:
        if (code == CBN_SELENDOK) {
            ChooseColour(m_colourBox.GetSelected());
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CXFontPage::OnCommand(wParam, lParam);
}
