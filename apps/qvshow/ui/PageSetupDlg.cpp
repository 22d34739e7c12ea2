/*
 * Edits a page size held in points, with its kind and orientation, and shows it in inches or
 * centimetres with one decimal. The controls' messages arrive in OnCommand and WindowProc, which
 * change the members through the On... methods and then call ShowAll to bring the controls into
 * line. The flag m_initialising stops the edit boxes' change messages from being taken for typing
 * while ShowAll writes to them. Orientation 0 is landscape and 2 portrait.
 */
#include "apps/qvshow/ui/PageSetupDlg.h"

#include "apps/qvshow/doc/Settings.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"
#include "platform/win/Resource.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {
constexpr int kRadioPortrait = 55003, kRadioLandscape = 55004, kPicture = 55006, kList = 55007, kEditWidth = 55008,
              kEditHeight = 55009, kSpinWidth = 55010, kSpinHeight = 55011, kUnitWidth = 55012, kUnitHeight = 55013;
constexpr UINT kStrFirstKind = 17369, kStrInches = 17319, kStrCentimetres = 17320;
constexpr UINT kBmpLandscape = 42124, kBmpPortrait = 42125; // the orientation picture's

std::u16string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// A typed value in the display unit (a comma reads as the decimal point); 0 when it does not parse.
double Typed(const CString& text)
{
    std::string narrow;
    // "12,5" gives 12.5. Parsing stops at the first character that does not fit, so "3x" gives 3,
    // while "abc" gives 0, which OnEdited then refuses.
    for (char16_t c : std::u16string_view(text.GetString()))
        narrow.push_back(c == u',' ? '.' : c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    const double v = std::strtod(narrow.c_str(), &end);
    return end == narrow.c_str() || !std::isfinite(v) ? 0 : v;
}
} // namespace

CPPagaSetupDlg::~CPPagaSetupDlg()
{
    // The picture control does not own the bitmaps it is given, so the dialog deletes the ones
    // ShowAll loaded.
    for (HBITMAP picture : m_pictures)
        if (picture)
            ::DeleteObject(picture);
}

BOOL CPPagaSetupDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_initialising = true;
    if (HWND list = ::GetDlgItem(m_hWnd, kList))
        for (UINT i = 0; i < 11; ++i) {
            CString name;
            name.LoadString(kStrFirstKind + i);
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        }
    CString unit;
    if (!unit.LoadString(m_metric ? kStrCentimetres : kStrInches))
        unit = m_metric ? u"cm" : u"in";
    SetDlgItemText(kUnitWidth, unit);
    SetDlgItemText(kUnitHeight, unit);
    for (int spin : {kSpinWidth, kSpinHeight})
        if (HWND h = ::GetDlgItem(m_hWnd, spin))
            ::SendMessageW(h, UDM_SETRANGE32, 0, 56);
    ShowAll(true);
    m_initialising = false;
    return TRUE;
}

void CPPagaSetupDlg::ShowAll(bool values)
{
    if (!m_hWnd)
        return;
    // Writing to the edit boxes sends EN_CHANGE back into OnCommand at once. The earlier value is
    // put back at the end, as OnInitDialog calls this with the flag already set.
    const bool initialising = std::exchange(m_initialising, true);
    ::SendMessageW(::GetDlgItem(m_hWnd, kList), CB_SETCURSEL, WPARAM(m_listIndex), 0);
    CheckDlgButton(kRadioLandscape, m_orientation == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRadioPortrait, m_orientation == 0 ? BST_UNCHECKED : BST_CHECKED);
    const int shown = m_orientation == 0 ? 0 : 1;
    // Each picture is loaded when its orientation is first shown and kept for later switches.
    if (!m_pictures[shown]) {
        LPCWSTR name = MAKEINTRESOURCEW(shown == 0 ? kBmpLandscape : kBmpPortrait);
        m_pictures[shown] = ::LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name);
    }
    ::SendMessageW(::GetDlgItem(m_hWnd, kPicture), STM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_pictures[shown]));
    if (values) {
        SetDlgItemText(kEditWidth, OneDecimal(Shown(m_width)).c_str());
        SetDlgItemText(kEditHeight, OneDecimal(Shown(m_height)).c_str());
    }
    m_initialising = initialising;
}

BOOL CPPagaSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kList && code == CBN_SELCHANGE) {
        const int entry = int(::SendMessageW(::GetDlgItem(m_hWnd, kList), CB_GETCURSEL, 0, 0));
        OnSelectKind(entry);
        ShowAll(true);
        return TRUE;
    }
    // A radio button counts just when it differs from the present orientation, so clicking the
    // chosen one again does not swap the sizes; a click on the picture toggles each time.
    if ((id == kRadioPortrait && code == BN_CLICKED && m_orientation == 0) ||
        (id == kRadioLandscape && code == BN_CLICKED && m_orientation != 0) || (id == kPicture && code == STN_CLICKED)) {
        OnToggleOrientation();
        ShowAll(true);
        return TRUE;
    }
    if ((id == kEditWidth || id == kEditHeight) && code == EN_CHANGE) {
        if (m_initialising)
            return TRUE;
        CString width, height;
        GetDlgItemText(kEditWidth, width);
        GetDlgItemText(kEditHeight, height);
        OnEdited(Typed(width), Typed(height));
        // The values are not written back while the user types, as that would reformat the text
        // under the caret.
        ShowAll(false);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CPPagaSetupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && m_hWnd) {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (nm && nm->hdr.code == UDN_DELTAPOS && (nm->hdr.idFrom == UINT_PTR(kSpinWidth) || nm->hdr.idFrom == UINT_PTR(kSpinHeight))) {
            OnSpin(nm->hdr.idFrom == UINT_PTR(kSpinHeight), nm->iDelta);
            ShowAll(true);
            return 1; // the spin's own position stays
        }
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

CPPagaSetupDlg::CPPagaSetupDlg(const CPPageSetupSettings& setup, bool metric, CWnd* parent)
    : CXHelpDialog(IDD, parent), m_width(setup.width), m_height(setup.height), m_kind(setup.sizeKind), m_orientation(setup.orientation),
      m_metric(metric)
{
    // A kind that is not in the table leaves m_listIndex at its initial value.
    for (int i = 0; i < 11; ++i)
        if (kKinds[i] == m_kind)
            m_listIndex = i;
}

double CPPagaSetupDlg::Shown(int points) const
{
    const double v = m_metric ? points * 2.54 / 72.0 : points / 72.0;
    // Rounds to one decimal by looking at the second: 595 points are 20.99 cm, whose last digit 9
    // gives 21.0, while 792 points are 27.94 cm and give 27.9.
    if (static_cast<long long>(std::trunc(v * 100)) % 10 < 5)
        return std::trunc(v * 10) / 10;
    return std::trunc(v * 10 + 1) / 10;
}

int CPPagaSetupDlg::ToPoints(double shown) const
{
    // The fraction of a point is cut off, not rounded: 8.3 inches are 597.6 points and become 597.
    return int(m_metric ? shown * 72.0 / 2.54 : shown * 72.0);
}

void CPPagaSetupDlg::OnSelectKind(int entry)
{
    if (entry < 0 || entry > 10)
        return;
    m_listIndex = entry;
    m_kind = kKinds[entry];
    // Kind 8 stands for a size of the user's own, so choosing it keeps the present width and
    // height.
    if (m_kind == 8)
        return;
    CPPageSetupSettings standard;
    // The standard size is asked for in landscape and swapped afterwards if the dialog is in
    // portrait, so the chosen orientation survives a change of kind.
    standard.orientation = 0;
    standard.SetSizeKind(m_kind);
    m_width = standard.width;
    m_height = standard.height;
    if (m_orientation != 0)
        std::swap(m_width, m_height);
}

void CPPagaSetupDlg::OnToggleOrientation()
{
    m_orientation = m_orientation == 0 ? 2 : 0;
    std::swap(m_width, m_height);
}

void CPPagaSetupDlg::FollowOrientation()
{
    // The orientation follows the longer side; a square fits both and leaves it as it is.
    if ((m_orientation == 0 && m_width < m_height) || (m_orientation == 2 && m_height < m_width))
        m_orientation = m_orientation == 0 ? 2 : 0;
}

void CPPagaSetupDlg::OnEdited(double shownWidth, double shownHeight)
{
    const int width = ToPoints(shownWidth), height = ToPoints(shownHeight);
    // A size below a point would make slides of no size: refused, nothing changes.
    if (width < 1 || height < 1)
        return;
    m_width = width;
    m_height = height;
    m_kind = 8;
    m_listIndex = 10;
    FollowOrientation();
}

void CPPagaSetupDlg::OnSpin(bool height, int change)
{
    int& value = height ? m_height : m_width;
    // A step counts in tenths of the displayed unit, starting from the displayed value: 540 points
    // show as 7.5 inches, and a change of 1 gives 7.6 inches, cut to 547 points. The result is
    // held at 72 points or more, one inch in either unit.
    const double shown = std::trunc(Shown(value) * 10) / 10;
    value = std::max(72, ToPoints(change / 10.0 + shown));
    m_kind = 8;
    m_listIndex = 10;
    FollowOrientation();
}
