/*
 * Keeps each dialog's radios, size or zoom edits and member values in agreement. A user action
 * reaches OnCommand or WindowProc, which has a handler such as OnRadio or OnSpin update the
 * members and then writes them back to the controls. In the zoom dialog that write loops back:
 * changing the edit's text raises EN_CHANGE, so OnEditChanged runs again on the new number. The
 * handlers themselves touch no window unless m_hWnd is set. The picture dialog starts from the
 * global settings and writes them again on OK.
 */
#include "apps/qvshow/ui/SlideZoomDlg.h"

#include "apps/qvshow/doc/Settings.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {
constexpr int kEditZoom = 55030, kSpinZoom = 55031;
constexpr int kEditWidth = 55083, kEditHeight = 55084;

// The ids run on from kRadioFit without gaps, and the last row must hold the highest: ShowRadio
// and OnCommand use kPresets[5].radio as the end of the range.
constexpr struct {
    int radio, zoom;
} kPresets[] = {{55024, 400}, {55025, 200}, {55026, 100}, {55027, 66}, {55028, 50}, {55029, 33}};

// Digits only: "75%" or an empty text gives -1. Six characters at most keep n within 999999, so it
// can't overflow.
int Number(std::u16string_view text)
{
    if (text.empty() || text.size() > 6)
        return -1;
    int n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}
} // namespace

// Fit wins over a preset of equal value: zoom 100 with fit zoom 100 checks kRadioFit if fit is
// set, otherwise 55026. A zoom of 75 leaves kNoRadio.
CPSlideZoomDlg::CPSlideZoomDlg(int zoom, int fitZoom, bool fit, CWnd* parent)
    : CXHelpDialog(IDD, parent), m_zoom(zoom), m_fitZoom(fitZoom), m_fit(fit)
{
    if (m_zoom == m_fitZoom && m_fit) {
        m_radio = kRadioFit;
        return;
    }
    for (const auto& p : kPresets)
        if (p.zoom == m_zoom)
            m_radio = p.radio;
}

CPSlideZoomDlg::~CPSlideZoomDlg() = default;

BOOL CPSlideZoomDlg::OnInitDialog()
{
    // The edit shows the zoom without asking which radio it checks: the constructor did.
    const int radio = m_radio;
    const bool fit = m_fit;
    CXHelpDialog::OnInitDialog();
    m_radio = radio;
    m_fit = fit;
    // The range goes first, because an up-down control limits a new position to its current range.
    if (HWND spin = ::GetDlgItem(m_hWnd, kSpinZoom)) {
        ::SendMessageW(spin, UDM_SETRANGE32, 10, 400);
        ::SendMessageW(spin, UDM_SETPOS32, 0, m_zoom);
    }
    ShowRadio();
    return TRUE;
}

void CPSlideZoomDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kEditZoom, m_zoom);
    DDV_MinMaxInt(pDX, m_zoom, 10, 400);
}

void CPSlideZoomDlg::ShowRadio()
{
    if (!m_hWnd)
        return;
    for (int id = kRadioFit; id <= kPresets[5].radio; ++id)
        CheckDlgButton(id, id == m_radio ? BST_CHECKED : BST_UNCHECKED);
}

// The resulting EN_CHANGE is handled before SetDlgItemText returns, so m_fit must already be right
// when this is called.
void CPSlideZoomDlg::ShowZoom()
{
    if (!m_hWnd)
        return;
    const std::string digits = std::to_string(m_zoom);
    SetDlgItemText(kEditZoom, std::u16string(digits.begin(), digits.end()).c_str());
}

BOOL CPSlideZoomDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= kRadioFit && id <= kPresets[5].radio && code == BN_CLICKED) {
        OnRadio(id);
        ShowZoom();
        ShowRadio();
        return TRUE;
    }
    // Half-typed numbers are accepted here: "4" on the way to "400" sets m_zoom to 4, and the
    // range is checked only in DoDataExchange.
    if (id == kEditZoom && code == EN_CHANGE) {
        CString text;
        GetDlgItemText(kEditZoom, text);
        OnEditChanged(text.GetString());
        ShowRadio();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CPSlideZoomDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // OnSpin leaves m_radio alone; the EN_CHANGE from ShowZoom sets it, so spinning to 66 checks
    // 55027.
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION && m_hWnd &&
        reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, kSpinZoom)) {
        OnSpin(int(::SendMessageW(reinterpret_cast<HWND>(lParam), UDM_GETPOS32, 0, 0)));
        ShowZoom();
        return 0;
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

// A number matching nothing leaves m_fit as it was. With fit on and a fit zoom of 73, typing "7"
// clears the radios and "73" checks kRadioFit again.
int CPSlideZoomDlg::OnEditChanged(std::u16string_view text)
{
    const int value = Number(text);
    m_zoom = value;
    m_radio = kNoRadio;
    if (value == m_fitZoom && m_fit) {
        m_radio = kRadioFit;
        return m_radio;
    }
    for (const auto& p : kPresets)
        if (p.zoom == value) {
            m_radio = p.radio;
            m_fit = false;
        }
    return m_radio;
}

void CPSlideZoomDlg::OnRadio(int radio)
{
    if (radio == kRadioFit) {
        m_zoom = m_fitZoom;
        m_fit = true;
        m_radio = radio;
        return;
    }
    for (const auto& p : kPresets)
        if (p.radio == radio) {
            m_zoom = p.zoom;
            m_fit = false;
            m_radio = radio;
        }
}

void CPSlideZoomDlg::OnSpin(int position)
{
    m_zoom = std::clamp(position, 10, 400);
    m_fit = false;
}

// Only 0 x 0 selects kRadioOwn. A remembered 720 x 540 checks kRadioOther, even if the slide has
// that size.
CPImagePropertiesDlg::CPImagePropertiesDlg(int slideWidth, int slideHeight, CWnd* parent)
    : CXHelpDialog(IDD, parent), m_slideWidth(slideWidth), m_slideHeight(slideHeight)
{
    const CPGlobalSettings& settings = CPGlobalSettings::Instance();
    const int w = settings.pictureWidth, h = settings.pictureHeight;
    if (w == 0 && h == 0) {
        OnRadio(kRadioOwn);
        return;
    }
    m_width = w;
    m_height = h;
    m_radio = w == 640 && h == 480 ? kRadio640 : w == 800 && h == 600 ? kRadio800 : w == 1024 && h == 768 ? kRadio1024 : kRadioOther;
}

CPImagePropertiesDlg::~CPImagePropertiesDlg() = default;

BOOL CPImagePropertiesDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    ShowRadio();
    return TRUE;
}

void CPImagePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kEditWidth, m_width);
    DDV_MinMaxInt(pDX, m_width, 0, 10000);
    DDX_Text(pDX, kEditHeight, m_height);
    DDV_MinMaxInt(pDX, m_height, 0, 10000);
}

void CPImagePropertiesDlg::ShowRadio()
{
    if (!m_hWnd)
        return;
    // Listed singly because 55083 and 55084, between these ids, are the two edits.
    for (int id : {kRadioOwn, kRadio640, kRadio800, kRadio1024, kRadioOther})
        CheckDlgButton(id, id == m_radio ? BST_CHECKED : BST_UNCHECKED);
}

void CPImagePropertiesDlg::OnEditFocus()
{
    m_radio = kRadioOther;
    ShowRadio();
}

BOOL CPImagePropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == kEditWidth || id == kEditHeight) && code == EN_SETFOCUS) {
        OnEditFocus();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kRadioOwn || id == kRadio640 || id == kRadio800 || id == kRadio1024)) {
        OnRadio(id);
        UpdateData(FALSE);
        ShowRadio();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kRadioOther) {
        m_radio = kRadioOther;
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// An id without a row, kRadioOther included, changes nothing.
void CPImagePropertiesDlg::OnRadio(int radio)
{
    const struct {
        int radio, width, height;
    } sizes[] = {{kRadioOwn, m_slideWidth, m_slideHeight}, {kRadio640, 640, 480}, {kRadio800, 800, 600}, {kRadio1024, 1024, 768}};
    for (const auto& s : sizes)
        if (s.radio == radio) {
            m_width = s.width;
            m_height = s.height;
            m_radio = radio;
        }
}

void CPImagePropertiesDlg::OnOK()
{
    // A failed range check returns before the settings are touched. Without a window the members
    // are stored as they stand.
    if (m_hWnd && !UpdateData(TRUE))
        return;
    CPGlobalSettings::Instance().pictureWidth = m_width;
    CPGlobalSettings::Instance().pictureHeight = m_height;
    if (m_hWnd)
        EndDialog(IDOK);
}
