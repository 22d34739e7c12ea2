/*
 * Runs the two pages of a colour chooser and keeps their controls in step with one current colour.
 * The standard page takes a colour from the palette, the eyedropper or, on screens with few
 * colours, the system colour dialog, then shows it in the preview and the two texts. The custom
 * page links the field, the bar and six number edits: whichever changes drives the others. Both
 * pages move edit values through UpdateData and raise m_bWriting around their own writes, because
 * setting an edit's text sends EN_CHANGE straight back into OnCommand. Colours may be set before
 * the window exists; the controls are filled in OnInitDialog.
 */
#include "libs/qvdialogs/colour/ColorPages.h"

#include "libs/qvctrls/palette/DropPaletteControl.h"
#include "libs/qvctrls/palette/FoGlobal.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WFormat.h"

#include <algorithm>

namespace {

// Handled by OnPaletteChoice, which takes the chosen colour from wParam.
constexpr UINT WM_PALETTE_CHOICE = WM_USER + 220;
constexpr int kPaletteId = 4232;
// Highest colour depth, in bits per pixel, at which the standard page gives way to the system
// colour dialog: 4 bits opens the dialog, 8 bits shows the page.
constexpr int kLowColourBits = 7;

// Standard page controls.
constexpr int IDC_RGB_TEXT = 55166, IDC_HEX_TEXT = 55169, IDC_PREVIEW = 55167, IDC_EYEDROPPER = 55168,
              IDC_PALETTE_PLACE = 55170, IDC_TRANS_BAR = 55220, IDC_TRANS_EDIT = 55221, IDC_TRANS_SPIN = 55222,
              IDC_TRANS_LABEL = 55223;
// Custom page controls.
constexpr int IDC_FIELD = 55224, IDC_BAR = 55225, IDC_CUSTOM_PREVIEW = 55162, IDC_HUE = 55227, IDC_SAT = 55230,
              IDC_LUM = 55233, IDC_RED = 55236, IDC_GREEN = 55239, IDC_BLUE = 55242, IDC_CTRANS_BAR = 55244,
              IDC_CTRANS_EDIT = 55245, IDC_CTRANS_SPIN = 55246, IDC_CTRANS_LABEL = 55247;
struct SpinPair {
    int edit, spin;
};
// Each edit of the custom page with the up-down control that steps it; OnInitDialog gives them all
// the range 0 to 255.
constexpr SpinPair kSpins[] = {{IDC_HUE, 55228}, {IDC_SAT, 55231}, {IDC_LUM, 55234},
                               {IDC_RED, 55235}, {IDC_GREEN, 55238}, {IDC_BLUE, 55243}};

// Ties an up-down control to its edit and sets the range it steps through. A page without the spin
// control is left alone.
void SetUpDown(CWnd* page, int spin, int buddy, int lo, int hi)
{
    HWND s = ::GetDlgItem(page->m_hWnd, spin);
    if (!s)
        return;
    ::SendMessageW(s, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(page->m_hWnd, buddy)), 0);
    ::SendMessageW(s, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi));
}

// The controls are disabled as well as hidden, so that the keyboard cannot reach an invisible one.
// Ids the page does not have are skipped.
void ShowItems(CWnd* page, std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (HWND h = ::GetDlgItem(page->m_hWnd, id)) {
            ::EnableWindow(h, show);
            ::ShowWindow(h, show ? SW_SHOW : SW_HIDE);
        }
}

} // namespace

namespace qvdialogs {

// Returns without the base class seeing the press, as the page has taken the mouse capture by
// then. The page sets the pointer in its constructor; while it is null the control acts as a plain
// image.
LRESULT EyedropperStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN && page) {
        page->StartPicking();
        return 0;
    }
    return CFOImageStatic::WindowProc(message, wParam, lParam);
}

} // namespace qvdialogs

// ---- CStandardColorPage ----

IMPLEMENT_DYNAMIC(CStandardColorPage, CDialog)

BEGIN_MESSAGE_MAP(CStandardColorPage, CDialog)
    ON_MESSAGE(WM_PALETTE_CHOICE, &CStandardColorPage::OnPaletteChoice)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CStandardColorPage::CStandardColorPage(CWnd* pParent) : CDialog(IDD, pParent) { m_eyedropper.page = this; }

CStandardColorPage::~CStandardColorPage() = default;

// Loading the edit also moves the scroll bar, so a typed, spun or scrolled value ends up in both
// through one UpdateData(FALSE).
void CStandardColorPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TRANS_EDIT, m_transparency);
    // The range check has to follow the exchange of the same edit directly, since it reports
    // against the control exchanged last.
    DDV_MinMaxInt(pDX, m_transparency, 0, 100);
    if (!pDX->m_bSaveAndValidate)
        ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_TRANS_BAR), SB_CTL, m_transparency, TRUE);
}

// Ends the page with the result of the system dialog, so the caller of DoModal sees OK or Cancel
// as if the page had answered. On Cancel m_color keeps its value.
void CStandardColorPage::RunColorDialog()
{
    CColorDialog dialog(m_color, CC_FULLOPEN | CC_ANYCOLOR, this);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK)
        m_color = dialog.GetColor();
    EndDialog(int(result));
}

BOOL CStandardColorPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (gfxData.bitsPerPixel <= kLowColourBits) {
        // The page is already ending after this call, so none of its controls are set up; code
        // that runs later must cope with a palette window and preview that were never created.
        RunColorDialog();
        return TRUE;
    }
    if (m_eyedropper.SubclassDlgItem(IDC_EYEDROPPER, this))
        m_eyedropper.InsertImage(UINT(55165), -1, RGB(255, 255, 255));

    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_PALETTE_PLACE)) {
        // The placeholder marks where the palette goes. Its rectangle comes in screen coordinates,
        // while a child window is created in its parent's client coordinates.
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    if (m_paletteWnd.Create(WS_CHILD | WS_VISIBLE, place, this, kPaletteId, RGB(255, 255, 255), FALSE)) {
        CFODropPaletteControl* control = m_paletteWnd.GetColorControl();
        control->SetBorderType(14);
        control->SetCustomBar(FALSE);
        control->InitColorPalette();
        control->SetCellBorderSize(0);
    }
    m_preview.Attach(IDC_PREVIEW, this, 0xC0C0C0, 0x010101, 0x808080, 2);
    if (m_paletteWnd.GetColorControl())
        m_paletteWnd.GetColorControl()->SetRGB(m_color);
    m_preview.SetButtonColor(m_color);
    m_preview.SetOldColor(m_color);
    WriteTexts(m_color);
    // The resource lookup needs the application object. Without a cursor picking still works,
    // because StartPicking changes the cursor only when one was loaded.
    if (AfxGetApp() != nullptr)
        m_hEyedropper = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(55164), RT_GROUP_CURSOR),
                                      MAKEINTRESOURCEW(55164));
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_TRANS_BAR), SB_CTL, 0, 100, FALSE);
    SetUpDown(this, IDC_TRANS_SPIN, IDC_TRANS_EDIT, 0, 100);
    // Without the flag the new text would come back as EN_CHANGE and be read as if the user had
    // typed it.
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    ShowTransparency();
    return TRUE;
}

void CStandardColorPage::ShowTransparency()
{
    ShowItems(this, {IDC_TRANS_BAR, IDC_TRANS_EDIT, IDC_TRANS_SPIN, IDC_TRANS_LABEL}, !m_bTransparencyDisabled);
}

// Red comes first in both texts, although a COLORREF holds it in the lowest byte: RGB(255, 128, 0)
// is 0x0080FF as a number but gives "255,128,0" and "FF8000".
void CStandardColorPage::WriteTexts(COLORREF color)
{
    WCHAR text[64];
    swprintf(text, 64, u"%u,%u,%u", UINT(GetRValue(color)), UINT(GetGValue(color)), UINT(GetBValue(color)));
    SetDlgItemText(IDC_RGB_TEXT, text);
    swprintf(text, 64, u"%02X%02X%02X", UINT(GetRValue(color)), UINT(GetGValue(color)), UINT(GetBValue(color)));
    SetDlgItemText(IDC_HEX_TEXT, text);
}

// Changes only what is shown and leaves m_color alone, so callers that mean to change the page's
// colour set m_color first.
void CStandardColorPage::Update(COLORREF color)
{
    m_preview.SetButtonColor(color);
    if (CFODropPaletteControl* control = m_paletteWnd.GetColorControl())
        control->SetRGB(color);
    WriteTexts(color);
}

void CStandardColorPage::SetNewOldColor(COLORREF newColor, COLORREF oldColor)
{
    m_color = newColor;
    m_preview.SetButtonColor(newColor);
    m_preview.SetOldColor(oldColor);
    if (m_hWnd)
        Update(newColor);
}

int CStandardColorPage::IsColorInCell(COLORREF color) const
{
    CFODropPaletteControl* control = m_paletteWnd.GetColorControl();
    return control && control->IsColorInCell(color) ? 1 : 0;
}

// The value is stored as given; the range 0 to 100 is checked only when the edit is read back.
// Before the window exists it just waits for OnInitDialog to show it.
void CStandardColorPage::Transparency(int percent)
{
    m_transparency = percent;
    if (m_hWnd) {
        m_bWriting = true;
        UpdateData(FALSE);
        m_bWriting = false;
    }
}

// The palette already shows the choice, so only the preview and the texts follow.
LRESULT CStandardColorPage::OnPaletteChoice(WPARAM wParam, LPARAM)
{
    m_color = COLORREF(wParam);
    m_preview.SetButtonColor(m_color);
    WriteTexts(m_color);
    return 0;
}

// The capture sends mouse moves to the page even when the pointer is over other windows, which is
// what lets it read colours from the whole screen. StopCapture ends it, on button release or
// Escape.
void CStandardColorPage::StartPicking()
{
    SetCapture();
    if (m_hEyedropper)
        ::SetCursor(m_hEyedropper);
    m_bPicking = TRUE;
}

// Used for both the normal end and Escape. The last colour read stays in m_color, so Escape ends
// the picking but does not bring back the earlier colour.
void CStandardColorPage::StopCapture()
{
    ReleaseCapture();
    m_bPicking = FALSE;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

BOOL CStandardColorPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN && pMsg->hwnd == m_eyedropper.m_hWnd && m_eyedropper.m_hWnd) {
        StartPicking();
        return TRUE;
    }
    // Escape must be caught before the dialog's own key handling, which would take it as Cancel
    // and close the page in the middle of a pick.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_bPicking) {
        StopCapture();
        return TRUE;
    }
    // Shift+Tab puts the focus on the palette first, and the key then still goes on to the base
    // class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000) &&
        m_paletteWnd.m_hWnd)
        m_paletteWnd.SetFocus();
    return CDialog::PreTranslateMessage(pMsg);
}

void CStandardColorPage::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bPicking) {
        // The point is relative to the page and, under capture, can be negative or beyond its
        // edges; the pixel is read at screen coordinates.
        CPoint screen = point;
        ClientToScreen(&screen);
        m_color = UserGetScreenPixel(screen);
        Update(m_color);
        m_bWriting = true;
        UpdateData(FALSE);
        m_bWriting = false;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CStandardColorPage::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bPicking)
        StopCapture();
    CDialog::OnLButtonUp(nFlags, point);
}

LRESULT CStandardColorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam is the handle of a scroll bar control; it is zero for a window's own scroll
    // bar. The new position is written to the edit, and the exchange then sets the bar itself.
    if (message == WM_HSCROLL && lParam != 0 && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_TRANS_BAR)) {
        m_transparency = qvdialogs::ScrollStep(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        m_bWriting = true;
        UpdateData(FALSE);
        m_bWriting = false;
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && m_bPicking) {
        StopCapture(); // the page holds the focus while picking
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Reads the transparency as it is typed. An accepted value is written back so that the scroll bar
// follows; a rejected one, such as 150, leaves m_transparency at its former value.
BOOL CStandardColorPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_TRANS_EDIT) {
        if (m_bWriting)
            return TRUE;
        const int saved = m_transparency;
        if (UpdateData(TRUE)) {
            m_bWriting = true;
            UpdateData(FALSE);
            m_bWriting = false;
        } else {
            m_transparency = saved; // the exchange stores before it checks
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Bits 0 to 2 of the index are red, 3 to 5 green, 6 and 7 blue, each stretched to 0..255. Entry 79
// has red 7, green 1 and blue 1, which gives (255, 36, 85).
PALETTEENTRY CStandardColorPage::PaletteEntry(int i)
{
    PALETTEENTRY e{};
    e.peRed = BYTE((i & 7) * 255 / 7);
    e.peGreen = BYTE(((i >> 3) & 7) * 255 / 7);
    e.peBlue = BYTE(((i >> 6) & 3) * 85);
    e.peFlags = 0;
    return e;
}

// Builds the 256-colour palette only for a device that uses palettes. Elsewhere m_palette stays
// empty and OnQueryNewPalette falls through to the base class. The page needs its window, as the
// device context comes from it.
void CStandardColorPage::CreatePalette(bool realize)
{
    CClientDC dc(this);
    if (!(::GetDeviceCaps(dc.GetSafeHdc(), RASTERCAPS) & RC_PALETTE))
        return;
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* pal = reinterpret_cast<LOGPALETTE*>(storage.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        pal->palPalEntry[i] = PaletteEntry(i);
    // The old palette has to go first: a GDI object wrapper can take a new handle only when it
    // holds none.
    m_palette.DeleteObject();
    if (!m_palette.CreatePalette(pal))
        return;
    if (realize) {
        CPalette* old = dc.SelectPalette(&m_palette, FALSE);
        dc.RealizePalette();
        // Putting the former palette back leaves m_palette selected nowhere, so it can be deleted
        // later.
        dc.SelectPalette(old, FALSE);
    }
}

void CStandardColorPage::OnSysColorChange()
{
    CDialog::OnSysColorChange();
    // The global display data must be refreshed before the test below, which reads its colour
    // depth.
    gfxData.OnSysColorChange();
    if (!m_bActive)
        return;
    if (gfxData.bitsPerPixel > kLowColourBits) {
        CreatePalette(true);
        Invalidate(TRUE);
    } else {
        ShowWindow(SW_HIDE);
        RunColorDialog();
    }
}

BOOL CStandardColorPage::OnQueryNewPalette()
{
    if (m_palette.GetSafeHandle()) {
        CClientDC dc(this);
        CPalette* old = dc.SelectPalette(&m_palette, FALSE);
        dc.RealizePalette();
        dc.SelectPalette(old, FALSE);
        return TRUE;
    }
    return CDialog::OnQueryNewPalette();
}

void CStandardColorPage::OnPaletteChanged(CWnd* pFocusWnd)
{
    // Realizing a palette makes Windows send this message again. Answering one that the page
    // itself caused would loop without end.
    if (pFocusWnd != this)
        OnQueryNewPalette();
}

void CStandardColorPage::OnDestroy()
{
    m_palette.DeleteObject();
    CDialog::OnDestroy();
}

// ---- CCustomColorPage ----

IMPLEMENT_DYNAMIC(CCustomColorPage, CDialog)

BEGIN_MESSAGE_MAP(CCustomColorPage, CDialog)
    ON_MESSAGE(WM_UPDATECOLOR, &CCustomColorPage::OnUpdateColor)
END_MESSAGE_MAP()

CCustomColorPage::CCustomColorPage(CWnd* pParent) : CDialog(IDD, pParent) {}

CCustomColorPage::~CCustomColorPage() = default;

// The fractions are truncated, so a luminance of 0.5 becomes 127 (from 127.5). Converting a colour
// and back can therefore shift a value slightly.
void CCustomColorPage::RGBtoHSL(COLORREF color, int* luminance, int* saturation, int* hue)
{
    double h, s, l;
    CColorBase::RGBtoHSL(color, &h, &s, &l);
    *luminance = int(l * 255);
    *saturation = int(s * 255);
    *hue = int(h * 255);
}

// All six colour values share the range 0 to 255. A failed check ends the exchange at that edit,
// with the values before it already stored, which is why reading goes through Read.
void CCustomColorPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    struct Value {
        int id;
        int* value;
    } values[] = {{IDC_RED, &m_red},  {IDC_BLUE, &m_blue}, {IDC_GREEN, &m_green},
                  {IDC_HUE, &m_hue}, {IDC_LUM, &m_luminance}, {IDC_SAT, &m_saturation}};
    for (const Value& v : values) {
        DDX_Text(pDX, v.id, *v.value);
        DDV_MinMaxInt(pDX, *v.value, 0, 255);
    }
    DDX_Text(pDX, IDC_CTRANS_EDIT, m_transparency);
    DDV_MinMaxInt(pDX, m_transparency, 0, 100);
    if (!pDX->m_bSaveAndValidate)
        ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_CTRANS_BAR), SB_CTL, m_transparency, TRUE);
}

bool CCustomColorPage::Read()
{
    // A rejected value leaves the values as they were (the exchange stores before it checks).
    const int saved[] = {m_red, m_blue, m_green, m_hue, m_luminance, m_saturation, m_transparency};
    if (UpdateData(TRUE))
        return true;
    m_red = saved[0], m_blue = saved[1], m_green = saved[2], m_hue = saved[3], m_luminance = saved[4],
    m_saturation = saved[5], m_transparency = saved[6];
    return false;
}

void CCustomColorPage::Write()
{
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
}

BOOL CCustomColorPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The two controls become live windows here, before Write fills the edits. The edit handler
    // for the transparency relies on m_field having a window to tell that the page is ready.
    m_field.SubclassDlgItem(IDC_FIELD, this);
    m_bar.SubclassDlgItem(IDC_BAR, this);
    for (const SpinPair& p : kSpins)
        SetUpDown(this, p.spin, p.edit, 0, 255);
    m_preview.Attach(IDC_CUSTOM_PREVIEW, this, 0xC0C0C0, 0x010101, 0x808080, 2);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_CTRANS_BAR), SB_CTL, 0, 100, FALSE);
    SetUpDown(this, IDC_CTRANS_SPIN, IDC_CTRANS_EDIT, 0, 100);
    Write();
    ShowItems(this, {IDC_CTRANS_BAR, IDC_CTRANS_EDIT, IDC_CTRANS_SPIN, IDC_CTRANS_LABEL}, !m_bTransparencyDisabled);
    return TRUE;
}

// Sets everything from the new colour, including the HSL values, while the old colour goes to the
// preview alone.
void CCustomColorPage::SetNewOldColor(COLORREF newColor, COLORREF oldColor)
{
    m_preview.SetButtonColor(newColor);
    m_preview.SetOldColor(oldColor);
    m_field.SetColor(newColor, true);
    m_bar.SetColor(newColor, true);
    m_red = GetRValue(newColor);
    m_green = GetGValue(newColor);
    m_blue = GetBValue(newColor);
    RGBtoHSL(newColor, &m_luminance, &m_saturation, &m_hue);
    if (m_hWnd)
        Write();
}

void CCustomColorPage::Transparency(int percent)
{
    m_transparency = percent;
    if (m_hWnd)
        Write();
}

// Ends every change that starts from a whole colour: a pick in the field or bar, or typed red,
// green and blue. A control that already has the colour is skipped, so the one the user is working
// in is not set again.
void CCustomColorPage::OnPicked(COLORREF color)
{
    if (m_field.GetColor() != color)
        m_field.SetColor(color, false);
    if (m_bar.GetColor() != color)
        m_bar.SetColor(color, true);
    m_preview.SetButtonColor(color);
    m_red = GetRValue(color);
    m_green = GetGValue(color);
    m_blue = GetBValue(color);
    RGBtoHSL(color, &m_luminance, &m_saturation, &m_hue);
    Write();
}

void CCustomColorPage::OnRgbChanged()
{
    if (!Read())
        return;
    const COLORREF color = RGB(m_red, m_green, m_blue);
    // The field is set here with move on. OnPicked then finds the colours equal and skips its own
    // call, which would pass move as false; the order of the two matters.
    if (color != m_field.GetColor())
        m_field.SetColor(color, true);
    OnPicked(color);
}

// The field works out the new colour and the bar follows it. Only red, green and blue are
// recomputed: hue and saturation stay as typed, since truncation on the way to RGB and back could
// change the number under the user's hands.
void CCustomColorPage::OnHueOrSaturationChanged(bool hue)
{
    if (!Read())
        return;
    if (hue)
        m_field.SetHue(m_hue / 255.0);
    else
        m_field.SetSaturation(m_saturation / 255.0);
    const COLORREF color = m_field.GetColor();
    if (color != m_bar.GetColor())
        m_bar.SetColor(color, false);
    m_red = GetRValue(color);
    m_green = GetGValue(color);
    m_blue = GetBValue(color);
    Write();
}

// The mirror of the hue and saturation case: the bar works out the colour, the field takes it
// over, and the typed luminance is kept. A value of 51 reaches the bar as 0.2.
void CCustomColorPage::OnLuminanceChanged()
{
    if (!Read())
        return;
    m_bar.SetLuminance(m_luminance / 255.0);
    const COLORREF color = m_bar.GetColor();
    if (color != m_field.GetColor())
        m_field.SetColor(color, false);
    m_red = GetRValue(color);
    m_green = GetGValue(color);
    m_blue = GetBValue(color);
    Write();
}

// Both the field and the bar send their picks here, with the colour in wParam.
LRESULT CCustomColorPage::OnUpdateColor(WPARAM wParam, LPARAM)
{
    OnPicked(COLORREF(wParam));
    return 0;
}

BOOL CCustomColorPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_CHANGE) {
        // Changes made by Write end here; otherwise each edit it fills would start another round
        // of conversions while the rest still hold old values.
        if (m_bWriting)
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_RED:
        case IDC_GREEN:
        case IDC_BLUE: OnRgbChanged(); return TRUE;
        case IDC_HUE: OnHueOrSaturationChanged(true); return TRUE;
        case IDC_SAT: OnHueOrSaturationChanged(false); return TRUE;
        case IDC_LUM: OnLuminanceChanged(); return TRUE;
        case IDC_CTRANS_EDIT:
            // Changes that arrive before OnInitDialog has subclassed the field are dropped. Later
            // ones are read and written back so that the scroll bar follows.
            if (m_field.m_hWnd && Read())
                Write();
            return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Scrolling changes the transparency only; Write rewrites the colour edits with the values they
// already stand for.
LRESULT CCustomColorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && lParam != 0 && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_CTRANS_BAR)) {
        m_transparency = qvdialogs::ScrollStep(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        Write();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
