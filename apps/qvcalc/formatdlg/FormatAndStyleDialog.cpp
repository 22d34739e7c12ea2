#include "apps/qvcalc/formatdlg/FormatAndStyleDialog.h"
#include "apps/qvcalc/views/StyleNameBox.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <array>

#ifndef CB_SETEDITSEL
#define CB_SETEDITSEL 0x0142
#endif
#ifndef CBN_DBLCLK
#define CBN_DBLCLK 2
#endif

namespace {

constexpr UINT CSSTR_STYLE_TOGGLE = 10317;
constexpr UINT CSMSG_REPLACE_STYLE = 10444;
constexpr std::array<int, 5> kPanel{CSIDC_STYLE_NAME, CSIDC_STYLE_LOAD, CSIDC_STYLE_DEFINE, CSIDC_STYLE_DELETE,
                                    CSIDC_STYLE_ALL_PAGES};

RECT ClientRectOf(HWND dialog, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(dialog, &a);
    ::ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

} // namespace

bool& CSFormatAndStyleDialog::Expanded()
{
    static bool expanded = false;
    return expanded;
}

bool& CSFormatAndStyleDialog::AllPages()
{
    static bool all = true;
    return all;
}

void CSFormatAndStyleDialog::ResetRememberedChoicesForTesting()
{
    Expanded() = false;
    AllPages() = true;
    CSCellFormatDialog::LastPageIndex() = 0;
}

CSFormatAndStyleDialog::CSFormatAndStyleDialog(cells::CTX* ctx, CSWorkbook* workbook)
    : CXHelpDialog(CSIDD_FORMAT_AND_STYLE, nullptr), m_sheet(0, ctx, nullptr, CSPAGE_ALL), m_workbook(workbook)
{
    CString caption;
    caption.LoadString(CSSTR_STYLE_TOGGLE);
    m_toggleCaption = caption.GetString();
}

CSFormatAndStyleDialog::~CSFormatAndStyleDialog() = default;

void CSFormatAndStyleDialog::Enable(int id, bool on)
{
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
}

BOOL CSFormatAndStyleDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // The caller's start page, noted before the sheet's own initialisation turns to the page
    // the last sheet closed on: here the caller's choice wins.
    const int startPage = std::max(m_sheet.GetActiveIndex(), 0);
    const bool protectedBook = m_workbook && m_workbook->IsProtected();
    CSCellAttributesPage& attributes = m_sheet.AttributesPage();
    attributes.LoadFromFormat(attributes.Format(), 0, !protectedBook);
    m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    // The pages come first in the tab order, before the style panel and the dialog's buttons,
    // so the dialog opens with the keyboard in the page.
    ::SetWindowPos(m_sheet.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const RECT place = ClientRectOf(m_hWnd, CSIDC_STYLE_PLACE);
    RECT sheet{};
    ::GetWindowRect(m_sheet.m_hWnd, &sheet);
    ::MoveWindow(m_sheet.m_hWnd, place.left - 5, place.top - 7, sheet.right - sheet.left, sheet.bottom - sheet.top, TRUE);
    FitSheetAboveButtons();
    ::GetWindowRect(m_sheet.m_hWnd, &sheet);
    const int sheetRight = place.left - 5 + (sheet.right - sheet.left);
    const int shift = sheetRight - ClientRectOf(m_hWnd, CSIDC_STYLE_NAME).left;
    for (int id : kPanel) {
        const RECT r = ClientRectOf(m_hWnd, id);
        ::MoveWindow(::GetDlgItem(m_hWnd, id), r.left + shift, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    HWND names = ::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME);
    CSFormatTable& styles = m_workbook->GetStyles();
    for (int i = 0; i < styles.GetSize(); ++i)
        if (const CSFormat* s = styles.GetAt(i); s && s->GetName() && !s->GetName()->empty())
            AddName(*s->GetName(), i);
    (void)names;
    CheckDlgButton(CSIDC_STYLE_ALL_PAGES, AllPages() ? BST_CHECKED : BST_UNCHECKED);
    SetExpanded(Expanded());
    Enable(CSIDC_STYLE_DEFINE, false);
    Enable(CSIDC_STYLE_DELETE, false);
    ::ShowWindow(::GetDlgItem(m_hWnd, CSIDC_STYLE_HIDDEN), SW_HIDE);
    if (startPage >= 0 && startPage < m_sheet.GetPageCount())
        m_sheet.SetActivePage(startPage);
    return TRUE;
}

BOOL CSFormatAndStyleDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && m_hWnd && m_sheet.m_hWnd && pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 &&
        (pMsg->wParam == VK_TAB || pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT) &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && !::IsChild(m_sheet.m_hWnd, pMsg->hwnd)) {
        MSG toSheet = *pMsg;
        toSheet.hwnd = m_sheet.m_hWnd;
        if (m_sheet.PreTranslateMessage(&toSheet))
            return TRUE;
    }
    return CXHelpDialog::PreTranslateMessage(pMsg);
}

void CSFormatAndStyleDialog::FitSheetAboveButtons()
{
    // The dialog's own OK and Cancel answer for the sheet: the sheet's buttons would end the
    // sheet alone (Escape pressed its Cancel) and leave an empty dialog on the screen.
    int buttonsTop = -1;
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
        if (HWND b = ::GetDlgItem(m_sheet.m_hWnd, id)) {
            const RECT r = ClientRectOf(m_sheet.m_hWnd, id);
            buttonsTop = buttonsTop < 0 ? int(r.top) : std::min(buttonsTop, int(r.top));
            ::ShowWindow(b, SW_HIDE);
            ::EnableWindow(b, FALSE);
        }
    RECT sheet{};
    ::GetWindowRect(m_sheet.m_hWnd, &sheet);
    POINT corner{sheet.left, sheet.top};
    ::ScreenToClient(m_hWnd, &corner);
    int height = sheet.bottom - sheet.top;
    if (buttonsTop > 0)
        height = std::min(height, buttonsTop);
    ::MoveWindow(m_sheet.m_hWnd, corner.x, corner.y, sheet.right - sheet.left, height, TRUE);
    // The dialog's bottom row (the style toggle, OK, Cancel) goes under the sheet when the sheet
    // reaches down to it, and the dialog grows to hold it.
    const int sheetBottom = corner.y + height;
    int rowTop = -1, rowBottom = 0;
    for (int id : {int(CSIDC_STYLE_TOGGLE), IDOK, IDCANCEL}) {
        const RECT r = ClientRectOf(m_hWnd, id);
        rowTop = rowTop < 0 ? int(r.top) : std::min(rowTop, int(r.top));
        rowBottom = std::max(rowBottom, int(r.bottom));
    }
    const int gap = 7;
    if (rowTop < sheetBottom + gap) {
        const int down = sheetBottom + gap - rowTop;
        for (int id : {int(CSIDC_STYLE_TOGGLE), int(CSIDC_STYLE_HIDDEN), IDOK, IDCANCEL}) {
            const RECT r = ClientRectOf(m_hWnd, id);
            ::MoveWindow(::GetDlgItem(m_hWnd, id), r.left, r.top + down, r.right - r.left, r.bottom - r.top, TRUE);
        }
        rowBottom += down;
    }
    RECT client{}, window{};
    ::GetClientRect(m_hWnd, &client);
    if (client.bottom < rowBottom + gap) {
        ::GetWindowRect(m_hWnd, &window);
        ::MoveWindow(m_hWnd, window.left, window.top, window.right - window.left,
                     (window.bottom - window.top) + (rowBottom + gap - client.bottom), TRUE);
    }
}

void CSFormatAndStyleDialog::AddName(const std::u16string& name, int index)
{
    HWND names = ::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME);
    const LRESULT at = ::SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0)
        ::SendMessageW(names, CB_SETITEMDATA, WPARAM(at), LPARAM(index));
}

int CSFormatAndStyleDialog::Selected() const
{
    return int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME), CB_GETCURSEL, 0, 0));
}

void CSFormatAndStyleDialog::SetExpanded(bool expanded)
{
    Expanded() = expanded;
    if (!m_hWnd)
        return;
    RECT dialog{};
    ::GetWindowRect(m_hWnd, &dialog);
    RECT sheet{};
    ::GetWindowRect(m_sheet.m_hWnd, &sheet);
    if (expanded) {
        CSFormat style;
        BuildStyleFromPages(style);
        const int found = m_workbook->GetStyles().FindByAttributes(style);
        if (found > 0)
            ::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME), CB_SETCURSEL, WPARAM(found - 1), 0);
        else
            Enable(CSIDC_STYLE_LOAD, false);
        for (int id : kPanel)
            ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
        RECT name{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME), &name);
        ::MoveWindow(m_hWnd, dialog.left, dialog.top, name.right + 10 - dialog.left, dialog.bottom - dialog.top, TRUE);
        SetDlgItemText(CSIDC_STYLE_TOGGLE, (m_toggleCaption + u" <<").c_str());
    } else {
        for (int id : kPanel)
            ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
        ::MoveWindow(m_hWnd, dialog.left, dialog.top, sheet.right - dialog.left, dialog.bottom - dialog.top, TRUE);
        SetDlgItemText(CSIDC_STYLE_TOGGLE, (m_toggleCaption + u" >>").c_str());
    }
}

void CSFormatAndStyleDialog::Toggle()
{
    AllPages() = IsDlgButtonChecked(CSIDC_STYLE_ALL_PAGES) == BST_CHECKED;
    SetExpanded(!Expanded());
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSFormatAndStyleDialog::BuildStyleFromPages(CSFormat& style)
{
    style.ClearAttributes(0xFFFFFFFFu);
    style.SetName(std::nullopt);
    style.Record().flags &= 0xFDE00000u;
    style.Record().extra = 0;
    CSFormat inner;
    m_sheet.AlignmentPage().WriteToFormat(style);
    m_sheet.FontPage().WriteToFormat(style);
    m_sheet.BorderPage().WriteOuterToFormat(style);
    m_sheet.BorderPage().WriteInnerToFormat(inner);
    m_sheet.AttributesPage().WriteToFormat(style.Engine());
    CCNumberFormat number;
    if (m_sheet.NumberPage().ExtractData(number))
        style.Engine().SetNumberFormat(number);
    const DWORD colour = m_sheet.FillPage().colour;
    if (colour != CSCOLOR_NONE)
        style.Record().SetBackground(NearestAppPaletteIndex(COLORREF(colour)));
    // Inner lines become the style's own edges; an inner format without a line style would
    // only wipe the edges the border page set.
    if (CSCellFormatDialog::HasInnerBorders(inner))
        style.Merge(inner);
}

void CSFormatAndStyleDialog::DefineStyle()
{
    CString text;
    GetDlgItemText(CSIDC_STYLE_NAME, text);
    const std::u16string name = text.GetString();
    if (name.empty())
        return;
    HWND names = ::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME);
    const LRESULT same = ::SendMessageW(names, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name.c_str()));
    if (same >= 0) {
        if (AfxMessageBox(CSMSG_REPLACE_STYLE, MB_YESNO) != IDYES)
            return;
        ::SendMessageW(names, CB_SETCURSEL, WPARAM(same), 0);
        DeleteStyle();
        SetDlgItemText(CSIDC_STYLE_NAME, name.c_str());
    }
    auto style = std::make_unique<CSFormat>();
    BuildStyleFromPages(*style);
    style->SetName(name);
    if (CCCellFormatTable::CCellFormats)
        CCCellFormatTable::CCellFormats->Add(style->Engine());
    m_workbook->GetRecordTable().FindOrAdd(style->Record());
    CSFormatTable& styles = m_workbook->GetStyles();
    int index = styles.Find(*style);
    if (index < 0)
        index = styles.Add(std::move(style));
    AddName(name, index);
}

void CSFormatAndStyleDialog::DeleteStyle()
{
    HWND names = ::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME);
    const int sel = Selected();
    if (sel < 0)
        return;
    const int index = int(::SendMessageW(names, CB_GETITEMDATA, WPARAM(sel), 0));
    m_workbook->GetStyles().RemoveAt(index);
    ::SendMessageW(names, CB_DELETESTRING, WPARAM(sel), 0);
    const int count = int(::SendMessageW(names, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int at = int(::SendMessageW(names, CB_GETITEMDATA, WPARAM(i), 0));
        if (at > index)
            ::SendMessageW(names, CB_SETITEMDATA, WPARAM(i), LPARAM(at - 1));
    }
    SetDlgItemText(CSIDC_STYLE_NAME, u"");
    if (count == 0)
        Enable(CSIDC_STYLE_LOAD, false);
}

void CSFormatAndStyleDialog::LoadSelectedStyle()
{
    const int sel = Selected();
    if (sel < 0)
        return;
    const int index = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_STYLE_NAME), CB_GETITEMDATA, WPARAM(sel), 0));
    const CSFormat* style = m_workbook->GetStyles().GetAt(index);
    if (!style)
        return;
    AllPages() = IsDlgButtonChecked(CSIDC_STYLE_ALL_PAGES) == BST_CHECKED;
    if (AllPages()) {
        m_sheet.LoadStyle(*style);
    } else {
        CPropertyPage* active = m_sheet.GetActivePage();
        if (active == &m_sheet.NumberPage()) {
            m_sheet.NumberPage().InitData(style->Engine().GetNumberFormat(), TRUE);
        } else if (active == &m_sheet.AlignmentPage()) {
            m_sheet.AlignmentPage().LoadFromStyle(*style);
        } else if (active == &m_sheet.FontPage()) {
            m_sheet.FontPage().LoadFromStyle(*style);
        } else if (active == &m_sheet.BorderPage()) {
            m_sheet.BorderPage().LoadFromFormat(*style, 0);
            m_sheet.BorderPage().Activate();
        } else if (active == &m_sheet.FillPage()) {
            const CSCellFormat& r = style->Record();
            m_sheet.FillPage().colour =
                r.IsSet(CSCF_BACKGROUND) ? DWORD(PaletteIndexToRGB(r.background) & 0xFFFFFF) : CSCOLOR_NONE;
        } else if (active == &m_sheet.AttributesPage()) {
            m_sheet.AttributesPage().LoadFromFormat(style->Engine(), 0,
                                                    m_sheet.AttributesPage().IsProtectionEditable());
        }
    }
    if (CPropertyPage* active = m_sheet.GetActivePage(); active && active->m_hWnd) {
        active->UpdateData(FALSE);
        ::InvalidateRect(active->m_hWnd, nullptr, TRUE);
    }
}

void CSFormatAndStyleDialog::OnOK()
{
    CSCellFormatDialog::LastPageIndex() = m_sheet.GetActiveIndex();
    // The pages commit what they show; one that refuses its contents (a size out of range)
    // keeps the dialog open.
    if (CPropertyPage* active = m_sheet.GetActivePage(); active && !active->OnKillActive())
        return;
    CXHelpDialog::OnOK();
}

BOOL CSFormatAndStyleDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case CSIDC_STYLE_DEFINE:
        DefineStyle();
        return TRUE;
    case CSIDC_STYLE_DELETE:
        DeleteStyle();
        return TRUE;
    case CSIDC_STYLE_LOAD:
        LoadSelectedStyle();
        return TRUE;
    case CSIDC_STYLE_TOGGLE:
        Toggle();
        return TRUE;
    case CSIDC_STYLE_NAME:
        // The box's choice and its typed (completed) text set the buttons; a double click loads.
        if (code == CBN_DBLCLK)
            LoadSelectedStyle();
        else
            CSStyleNameBox::OnCommand(m_hWnd, wParam);
        return TRUE;
    default:
        return CXHelpDialog::OnCommand(wParam, lParam);
    }
}
