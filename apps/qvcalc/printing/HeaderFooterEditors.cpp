/*
 * Runs the controls of both header and footer editors. Focus notifications reach
 * CSHeaderFooterTarget, which remembers the section edit that the font and code buttons then act
 * on. Texts and offset move between controls and records in DoDataExchange for the page, and in
 * Load and Store for the dialog. The dialog has one set of controls for two records, so the
 * visible tab has to be stored before the other is loaded. Chosen fonts go straight into the
 * record, in points, while the edits show screen-sized copies.
 */
#include "apps/qvcalc/printing/HeaderFooterEditors.h"

#include "apps/qvcalc/printing/HeaderFooterCodes.h"
#include "platform/mfc/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The order matches the indexes of text, font and m_fonts.
constexpr std::array<int, 3> kSections{CSIDC_HF_LEFT, CSIDC_HF_CENTRE, CSIDC_HF_RIGHT};

// The code buttons and their letter's position in the codes string.
constexpr std::array<std::pair<int, int>, 7> kCodes{{
    {CSIDC_HF_FILE, 1}, {CSIDC_HF_PAGE, 2}, {CSIDC_HF_DATE, 3}, {CSIDC_HF_TIME, 4},
    {CSIDC_HF_PATH, 5}, {CSIDC_HF_SHEET, 6}, {CSIDC_HF_PAGES, 7},
}};

// The suffix is the second line of the unit string, since the index counts from 0.
std::u16string UnitSuffix(bool metric)
{
    CString units, suffix;
    units.LoadString(metric ? 10144 : 10143);
    AfxExtractSubString(suffix, units.GetString(), 1, u'\n');
    return suffix.GetString();
}

// The buffer has one place more for the terminator, which the final resize drops.
std::u16string Text(HWND dialog, int id)
{
    const int n = ::GetWindowTextLengthW(::GetDlgItem(dialog, id));
    std::u16string s(size_t(n) + 1, u'\0');
    ::GetWindowTextW(::GetDlgItem(dialog, id), s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

// Font dialog flags the platform's header leaves out.
constexpr DWORD kCfLimitSize = 0x00002000;
constexpr DWORD kCfForceFontExist = 0x00010000;
constexpr DWORD kCfScalableOnly = 0x00020000;

// Falls back to 96 without a screen DC or a positive value, so the divisions by the result in
// ChooseFont are defined.
int ScreenDpiY()
{
    int dpi = 96;
    if (HDC screen = ::GetDC(nullptr)) {
        dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

// The first and last size of the font-size list (string 10164, one size a line).
void SizeRange(int& first, int& last)
{
    CString list;
    list.LoadString(10164);
    // Takes the first and last lines that begin with a digit, not the smallest and largest, so the
    // list has to be in ascending order: "8", "10", "72" gives 8 and 72. Without such a line both
    // stay 0.
    first = last = 0;
    const std::u16string text = list.GetString();
    size_t at = 0;
    while (at <= text.size()) {
        // The last line has no line break, so its end is the text's length; at then passes that
        // length and the loop ends.
        const size_t end = std::min(text.find(u'\n', at), text.size());
        int v = 0;
        bool any = false;
        for (size_t i = at; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, any = true)
            v = std::min(v * 10 + (text[i] - u'0'), 100000);
        if (any) {
            if (first == 0)
                first = v;
            last = v;
        }
        at = end + 1;
    }
}

} // namespace

// WM_SETFONT leaves ownership of a font with the sender, so the last three are deleted here.
CSHeaderFooterTarget::~CSHeaderFooterTarget()
{
    for (HFONT& f : m_fonts)
        if (f != nullptr)
            ::DeleteObject(f);
}

void CSHeaderFooterTarget::ApplyFonts(HWND dialog, const CSHeaderFooterData& data)
{
    const int dpi = ScreenDpiY();
    for (size_t i = 0; i < kSections.size(); ++i) {
        LOGFONTW lf = data.font[i];
        // Records keep points, while a negative lfHeight asks for a character height in pixels: 10
        // points at 96 dpi become -13. A height of 0 stays 0, the default.
        lf.lfHeight = -MulDiv(lf.lfHeight, dpi, 72);
        HFONT font = ::CreateFontIndirectW(&lf);
        ::SendMessageW(::GetDlgItem(dialog, kSections[i]), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // The old font goes only after the edit has received the new one, so the edit never holds
        // a deleted handle.
        if (m_fonts[i] != nullptr)
            ::DeleteObject(m_fonts[i]);
        m_fonts[i] = font;
    }
}

BOOL CSHeaderFooterTarget::ChooseFont(CWnd* dialog, CSHeaderFooterData& data)
{
    if (m_target == 0 || dialog == nullptr)
        return FALSE;
    // Relies on the left, centre and right ids being consecutive: 1081 - 1079 gives section 2.
    const size_t section = size_t(m_target - CSIDC_HF_LEFT);
    const int dpi = ScreenDpiY();
    LOGFONTW lf = data.font[section];
    lf.lfHeight = -MulDiv(lf.lfHeight, dpi, 72);
    CDC printer;
    CWinApp* app = AfxGetApp();
    // Without a printer DC the font dialog gets a null pointer. The DC is a local of this function
    // because it has to outlive DoModal.
    const bool havePrinter = app != nullptr && app->CreatePrinterDC(printer);
    CFontDialog fonts(&lf, CF_EFFECTS | CF_BOTH | CF_INITTOLOGFONTSTRUCT | kCfScalableOnly | kCfForceFontExist | kCfLimitSize,
                      havePrinter ? &printer : nullptr, dialog);
    int first = 0, last = 0;
    SizeRange(first, last);
    fonts.m_cf.nSizeMin = first;
    fonts.m_cf.nSizeMax = last;
    HWND edit = ::GetDlgItem(dialog->m_hWnd, m_target);
    if (fonts.DoModal() != IDOK) {
        ::SetFocus(edit);
        return FALSE;
    }
    LOGFONTW chosen{};
    fonts.GetCurrentFont(&chosen);
    HFONT screen = ::CreateFontIndirectW(&chosen);
    ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(screen), TRUE);
    if (m_fonts[section] != nullptr)
        ::DeleteObject(m_fonts[section]);
    m_fonts[section] = screen;
    // Back from pixels to points, the reverse of the conversion above: -13 at 96 dpi gives 9.75,
    // rounded to 10.
    chosen.lfHeight = MulDiv(-chosen.lfHeight, 72, dpi);
    data.font[section] = chosen;
    ::SetFocus(edit);
    return TRUE;
}

void CSHeaderFooterTarget::Enable(HWND dialog)
{
    for (int id : {int(CSIDC_HF_FONT), int(CSIDC_HF_FILE), int(CSIDC_HF_PAGE), int(CSIDC_HF_DATE), int(CSIDC_HF_TIME)})
        ::EnableWindow(::GetDlgItem(dialog, id), m_target != 0);
}

void CSHeaderFooterTarget::Reset(HWND dialog)
{
    m_target = 0;
    Enable(dialog);
}

// Other ids leave the target as it was, so focus moving to a button does not lose the section the
// button is meant for.
void CSHeaderFooterTarget::OnFocus(HWND dialog, int id)
{
    if (id == CSIDC_HF_LEFT || id == CSIDC_HF_CENTRE || id == CSIDC_HF_RIGHT)
        m_target = id;
    else if (id == CSIDC_HF_OFFSET || id == CSIDC_HF_FIRST_PAGE)
        m_target = 0;
    else
        return;
    Enable(dialog);
}

void CSHeaderFooterTarget::InsertCode(HWND dialog, int button)
{
    if (m_target == 0)
        return;
    const std::u16string codes = LoadHeaderFooterCodes();
    for (const auto& [id, position] : kCodes)
        if (id == button) {
            // The escape, the letter and a terminator; with the default codes the date button
            // gives "&D". It replaces the selection, or goes in at the caret, and can be undone.
            const char16_t code[3] = {codes[0], codes[size_t(position)], 0};
            HWND edit = ::GetDlgItem(dialog, m_target);
            ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(code));
            ::SetFocus(edit);
            return;
        }
}

// ---- the defaults page ----

CSHeaderFooterPage::CSHeaderFooterPage(UINT caption, bool metric)
    : CXHelpPropertyPage(CSIDD_HEADER_FOOTER_PAGE, caption), m_metric(metric)
{
}

BOOL CSHeaderFooterPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    // Moves the record to the controls, so the record has to be filled before the page is
    // initialised.
    UpdateData(FALSE);
    target.ApplyFonts(m_hWnd, record);
    target.Reset(m_hWnd);
    return TRUE;
}

void CSHeaderFooterPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    for (size_t i = 0; i < kSections.size(); ++i)
        DDX_Text(pDX, kSections[i], record.text[i]);
    if (pDX->m_bSaveAndValidate) {
        // The offset bypasses DDX because its text carries a unit; text without a number stores 0.
        record.offset = ParseHeaderFooterOffset(Text(m_hWnd, CSIDC_HF_OFFSET), m_metric);
    } else {
        SetDlgItemText(CSIDC_HF_OFFSET, FormatHeaderFooterOffset(record.offset, m_metric, UnitSuffix(m_metric)).c_str());
    }
}

BOOL CSHeaderFooterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Focus changes are tested before the buttons and go no further than this handler.
    if (code == EN_SETFOCUS) {
        target.OnFocus(m_hWnd, id);
        return TRUE;
    }
    if (id == CSIDC_HF_FONT && code == BN_CLICKED) {
        target.ChooseFont(this, record);
        return TRUE;
    }
    for (const auto& entry : kCodes)
        if (entry.first == id && code == BN_CLICKED) {
            target.InsertCode(m_hWnd, id);
            return TRUE;
        }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// ---- the sheet's dialog ----

CSFormatHeaderFooterDialog::CSFormatHeaderFooterDialog(CWnd* parent, bool metric)
    : CXHelpDialog(CSIDD_HEADER_FOOTER_DIALOG, parent), m_metric(metric)
{
}

void CSFormatHeaderFooterDialog::Load(const CSHeaderFooterData& data)
{
    for (size_t i = 0; i < kSections.size(); ++i)
        SetDlgItemText(kSections[i], data.text[i].GetString());
    SetDlgItemText(CSIDC_HF_OFFSET, FormatHeaderFooterOffset(data.offset, m_metric, UnitSuffix(m_metric)).c_str());
    target.ApplyFonts(m_hWnd, data);
}

// Writes the controls into the given record, and the page number, which both tabs share, into
// firstPage. Fonts are left alone, as ChooseFont has already stored them.
void CSFormatHeaderFooterDialog::Store(CSHeaderFooterData& data)
{
    for (size_t i = 0; i < kSections.size(); ++i)
        data.text[i] = Text(m_hWnd, kSections[i]).c_str();
    data.offset = ParseHeaderFooterOffset(Text(m_hWnd, CSIDC_HF_OFFSET), m_metric);
    // The first page number only when the box holds an integer.
    const std::u16string number = Text(m_hWnd, CSIDC_HF_FIRST_PAGE);
    // For an empty box number[0] is the string's terminating 0, so digits becomes false and
    // firstPage keeps its value.
    size_t i = number[0] == u'-' || number[0] == u'+' ? 1 : 0;
    bool digits = i < number.size();
    long long value = 0;
    for (; i < number.size() && digits; ++i) {
        // The limit is tested before a digit is added, so value ends at 999999999 at most and fits
        // an int. "-3" gives -3; "12a" changes nothing.
        digits = number[i] >= u'0' && number[i] <= u'9' && value < 100000000;
        value = value * 10 + (number[i] - u'0');
    }
    if (digits)
        firstPage = int(number[0] == u'-' ? -value : value);
}

BOOL CSFormatHeaderFooterDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    HWND tabs = ::GetDlgItem(m_hWnd, CSIDC_HF_TABS);
    for (UINT caption : {10140u, 10141u}) {
        CString text;
        text.LoadString(caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text.GetString());
        ::SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(caption - 10140u), reinterpret_cast<LPARAM>(&item));
    }
    const std::string n = std::to_string(firstPage);
    SetDlgItemText(CSIDC_HF_FIRST_PAGE, std::u16string(n.begin(), n.end()).c_str());
    // The tab index has to agree with the record loaded next, because Store picks its destination
    // by it.
    m_tab = 0;
    Load(header);
    target.Reset(m_hWnd);
    return TRUE;
}

void CSFormatHeaderFooterDialog::SelectTab(int tab)
{
    if (tab == m_tab || tab < 0 || tab > 1)
        return;
    // Has to come before m_tab changes, or the old tab's texts would land in the other record.
    Store(m_tab == 0 ? header : footer);
    m_tab = tab;
    ::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_HF_TABS), TCM_SETCURSEL, WPARAM(tab), 0);
    Load(m_tab == 0 ? header : footer);
}

void CSFormatHeaderFooterDialog::OnOK()
{
    // Only the visible tab still needs storing; the other was stored when it was left. Tab changes
    // and font choices write to the records earlier, so a caller should take them only after IDOK.
    Store(m_tab == 0 ? header : footer);
    CXHelpDialog::OnOK();
}

BOOL CSFormatHeaderFooterDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_SETFOCUS) {
        target.OnFocus(m_hWnd, id);
        return TRUE;
    }
    if (id == CSIDC_HF_FONT && code == BN_CLICKED) {
        target.ChooseFont(this, m_tab == 0 ? header : footer);
        return TRUE;
    }
    for (const auto& entry : kCodes)
        if (entry.first == id && code == BN_CLICKED) {
            target.InsertCode(m_hWnd, id);
            return TRUE;
        }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

BOOL CSFormatHeaderFooterDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == CSIDC_HF_TABS && hdr->code == TCN_SELCHANGE) {
        // The control has already switched when this notification arrives, so it reports the new
        // tab while m_tab still names the old one.
        SelectTab(int(::SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
        *pResult = 0;
        return TRUE;
    }
    return CXHelpDialog::OnNotify(wParam, lParam, pResult);
}
