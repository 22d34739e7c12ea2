/*
 * A property sheet edits a copy of a validation rule on three pages: criteria, input message and
 * error alert. LoadPages spreads the rule over the pages' members, each page's data exchange moves
 * them to and from its controls, and StoreRule gathers them back into the rule. Pages may not have
 * a window yet, so code that touches their controls tests for one first. The criteria page refuses
 * values that don't suit the chosen type, and a button added at run time resets everything.
 */
#include "apps/qvcalc/datadlg/ValidationDialog.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <cmath>
#include <memory>

#ifndef STM_SETICON
#define STM_SETICON 0x0170
#endif

namespace {

enum : UINT {
    CSSTR_VAL_CAPTION = 10495,
    CSSTR_VAL_CLEAR_ALL = 10185,
    CSSTR_VAL_TYPES = 10459,
    CSSTR_VAL_OPERATORS = 10460,
    CSSTR_VAL_STYLES = 10461,
    CSMSG_VAL_BAD_CRITERION = 10525,
    CSSTR_VAL_LIST_SOURCE = 10528,
    CSSTR_VAL_FORMULA = 10006,
};

constexpr int kTabControl = 12320;

// Adds the '|'-separated parts of one string in order. The pages exchange selections as plain
// indexes, so the order of the parts must match the values of the types, operators and styles, and
// the box must not sort.
void FillList(HWND box, UINT strings)
{
    CString all, item;
    all.LoadString(strings);
    for (int i = 0; AfxExtractSubString(item, all.GetString(), i, u'|'); ++i)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
}

void Show(HWND dialog, int id, bool on)
{
    ::ShowWindow(::GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE);
}

void Enable(HWND dialog, int id, bool on)
{
    ::EnableWindow(::GetDlgItem(dialog, id), on);
}

void Label(HWND dialog, int id, UINT string)
{
    CString text;
    text.LoadString(string);
    ::SetWindowTextW(::GetDlgItem(dialog, id), text.GetString());
}

} // namespace

// ---- criteria ----

CSValidationCriteriaPage::CSValidationCriteriaPage(cells::CTX& ctx)
    : CXHelpPropertyPage(CSIDD_VALIDATION_CRITERIA), m_ctx(ctx)
{
}

BOOL CSValidationCriteriaPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    FillList(::GetDlgItem(m_hWnd, CSIDC_VAL_TYPE), CSSTR_VAL_TYPES);
    FillList(::GetDlgItem(m_hWnd, CSIDC_VAL_OPERATOR), CSSTR_VAL_OPERATORS);
    // The exchange selects entries by index, so the lists have to be filled before it. Layout
    // reads the selections and comes last.
    UpdateData(FALSE);
    Layout();
    return TRUE;
}

// Shows, hides and labels the fields to suit the chosen type and operator. It reads the combo
// boxes and not the members, because after a change of selection the members still hold the old
// values.
void CSValidationCriteriaPage::Layout()
{
    if (!m_hWnd)
        return;
    const int t = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_VAL_TYPE), CB_GETCURSEL, 0, 0));
    if (t < 0)
        return;
    // These three types have no operator: any value needs no field at all, while a list and a
    // custom rule need just the first.
    const bool compared = t != CSVT_ANY && t != CSVT_LIST && t != CSVT_CUSTOM;
    Enable(m_hWnd, CSIDC_VAL_OPERATOR, compared);
    Enable(m_hWnd, CSIDC_VAL_IGNORE_BLANK, t != CSVT_ANY);
    Show(m_hWnd, CSIDC_VAL_IN_CELL_LIST, t == CSVT_LIST);
    if (!compared) {
        const bool one = t != CSVT_ANY;
        for (int id : {int(CSIDC_VAL_LABEL1), int(CSIDC_VAL_FORMULA1)})
            Show(m_hWnd, id, one);
        for (int id : {int(CSIDC_VAL_LABEL2), int(CSIDC_VAL_FORMULA2)})
            Show(m_hWnd, id, false);
        if (one)
            Label(m_hWnd, CSIDC_VAL_LABEL1, t == CSVT_LIST ? CSSTR_VAL_LIST_SOURCE : CSSTR_VAL_FORMULA);
        return;
    }
    const int o = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_VAL_OPERATOR), CB_GETCURSEL, 0, 0));
    // Labels: dates and times name minimum, maximum and value their own way.
    const UINT base = t == CSVT_DATE ? 10000 : t == CSVT_TIME ? 10003 : 0;
    // A date gives 10000, 10001 and 10002 for minimum, maximum and value, a time 10003 to 10005,
    // and the other types 10471, 10473 and 10475. Only the others have separate labels for a
    // single lower or upper limit (10472, 10474); dates and times use minimum and maximum again.
    const UINT minimum = base ? base : 10471, maximum = base ? base + 1 : 10473, value = base ? base + 2 : 10475;
    const UINT atLeast = base ? base : 10472, atMost = base ? base + 1 : 10474;
    const bool both = o == CSVO_BETWEEN || o == CSVO_NOTBETWEEN;
    // Without a chosen operator both fields are hidden.
    for (int id : {int(CSIDC_VAL_LABEL1), int(CSIDC_VAL_FORMULA1)})
        Show(m_hWnd, id, o >= 0);
    for (int id : {int(CSIDC_VAL_LABEL2), int(CSIDC_VAL_FORMULA2)})
        Show(m_hWnd, id, both);
    if (both) {
        Label(m_hWnd, CSIDC_VAL_LABEL1, minimum);
        Label(m_hWnd, CSIDC_VAL_LABEL2, maximum);
    } else if (o == CSVO_EQUAL || o == CSVO_NOTEQUAL) {
        Label(m_hWnd, CSIDC_VAL_LABEL1, value);
    } else if (o == CSVO_GREATER || o == CSVO_GREATEREQUAL) {
        Label(m_hWnd, CSIDC_VAL_LABEL1, atLeast);
    } else if (o >= 0) {
        // What remains here are the operators that set an upper limit.
        Label(m_hWnd, CSIDC_VAL_LABEL1, atMost);
    }
}

// Tells whether a criterion's text suits the chosen type, and shows a message if not. A formula is
// accepted whatever it would yield; a constant must be a number of the right sub-kind. It relies
// on type, which the exchange has to read from the combo box first.
bool CSValidationCriteriaPage::Acceptable(const CString& text, int labelId)
{
    CCCellValue value;
    CCFormula* raw = nullptr;
    const int kind = _Parse(m_ctx, text.GetString(), value, &raw);
    // Takes over the parsed formula, so it is freed on every way out.
    std::unique_ptr<CCFormula> formula(raw);
    bool ok = false;
    if (kind == 0) {
        ok = formula != nullptr;
    } else {
        const BYTE sub = value.GetSubKind();
        const double d = value.GetDouble();
        switch (type) {
        case CSVT_WHOLE:
        case CSVT_TEXTLENGTH:
            // The value may differ from a whole number only by less than rounding error: 3 leaves
            // 0 and passes, 3.5 leaves 0.5 and fails. floor rounds down for negatives too, so -2.5
            // also leaves 0.5 and fails.
            ok = value.IsNumber() && sub <= 1 && d - std::floor(d) < 2.220446049250313e-16;
            break;
        case CSVT_DECIMAL:
            ok = value.IsNumber() && sub <= 1;
            break;
        case CSVT_DATE:
            ok = value.IsNumber() && sub == NSK_DATE;
            break;
        case CSVT_TIME:
            ok = value.IsNumber() && sub == NSK_TIME;
            break;
        default:
            // The remaining types take any constant here; an empty list source is caught later, in
            // the exchange.
            ok = true;
            break;
        }
    }
    if (!ok) {
        CString format, label, message;
        format.LoadString(CSMSG_VAL_BAD_CRITERION);
        // The message names the field by the label it shows at the moment, which Layout has set to
        // suit the type and operator.
        GetDlgItemText(labelId, label);
        message.Format(format.GetString(), label.GetString());
        AfxMessageBox(message.GetString(), MB_OK);
    }
    return ok;
}

void CSValidationCriteriaPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, CSIDC_VAL_TYPE, type);
    DDX_CBIndex(pDX, CSIDC_VAL_OPERATOR, op);
    DDX_Text(pDX, CSIDC_VAL_FORMULA1, formula1);
    DDX_Text(pDX, CSIDC_VAL_FORMULA2, formula2);
    DDX_Check(pDX, CSIDC_VAL_IGNORE_BLANK, ignoreBlank);
    DDX_Check(pDX, CSIDC_VAL_IN_CELL_LIST, inCellList);
    // Filling the controls ends here; the checks below run only when values are read back.
    if (!pDX->m_bSaveAndValidate)
        return;
    // Fail abandons the exchange by throwing, so nothing after it runs and UpdateData reports
    // failure. The members have already taken the typed values by then.
    if (!Acceptable(formula1, CSIDC_VAL_LABEL1))
        pDX->Fail();
    // The second text is tested only for the two operators that use it, so leftovers in the hidden
    // field can't block the page.
    if ((op == CSVO_BETWEEN || op == CSVO_NOTBETWEEN) && !Acceptable(formula2, CSIDC_VAL_LABEL2))
        pDX->Fail();
    // A rule whose criteria compile to no test would accept every entry: it is refused.
    if (type != CSVT_ANY) {
        // A throwaway rule is compiled, so a refused entry leaves the sheet's own rule untouched.
        CSValidationRule probe;
        probe.type = BYTE(type), probe.op = BYTE(op);
        probe.formula1 = formula1.GetString(), probe.formula2 = formula2.GetString();
        probe.BuildTestFormula(m_ctx, 0, 0);
        if (!probe.GetTestFormula() || (type == CSVT_LIST && std::u16string(formula1.GetString()).empty())) {
            CString format, label, message;
            format.LoadString(CSMSG_VAL_BAD_CRITERION);
            GetDlgItemText(CSIDC_VAL_LABEL1, label);
            message.Format(format.GetString(), label.GetString());
            AfxMessageBox(message.GetString(), MB_OK);
            pDX->Fail();
        }
    }
}

BOOL CSValidationCriteriaPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Combo boxes send other notifications as well; only a changed selection alters the layout.
    if ((id == CSIDC_VAL_TYPE || id == CSIDC_VAL_OPERATOR) && code == CBN_SELCHANGE) {
        Layout();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// ---- input message ----

CSValidationInputPage::CSValidationInputPage() : CXHelpPropertyPage(CSIDD_VALIDATION_INPUT) {}

BOOL CSValidationInputPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}

void CSValidationInputPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, CSIDC_VAL_SHOW_INPUT, show);
    DDX_Text(pDX, CSIDC_VAL_INPUT_TITLE, title);
    DDX_Text(pDX, CSIDC_VAL_INPUT_MESSAGE, message);
    // Runs in both directions, after the check box has been exchanged. Filling the page therefore
    // also enables or disables the two text fields to match.
    const bool on = IsDlgButtonChecked(CSIDC_VAL_SHOW_INPUT) == BST_CHECKED;
    Enable(m_hWnd, CSIDC_VAL_INPUT_TITLE, on);
    Enable(m_hWnd, CSIDC_VAL_INPUT_MESSAGE, on);
}

BOOL CSValidationInputPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_VAL_SHOW_INPUT) {
        const bool on = IsDlgButtonChecked(CSIDC_VAL_SHOW_INPUT) == BST_CHECKED;
        Enable(m_hWnd, CSIDC_VAL_INPUT_TITLE, on);
        Enable(m_hWnd, CSIDC_VAL_INPUT_MESSAGE, on);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// ---- error alert ----

CSValidationErrorPage::CSValidationErrorPage() : CXHelpPropertyPage(CSIDD_VALIDATION_ERROR) {}

BOOL CSValidationErrorPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    FillList(::GetDlgItem(m_hWnd, CSIDC_VAL_STYLE), CSSTR_VAL_STYLES);
    UpdateData(FALSE);
    // ApplyCheck reads the check box and the style from the controls, so it has to follow the
    // exchange that sets them.
    ApplyCheck();
    return TRUE;
}

void CSValidationErrorPage::ApplyCheck()
{
    if (!m_hWnd)
        return;
    const bool on = IsDlgButtonChecked(CSIDC_VAL_SHOW_ERROR) == BST_CHECKED;
    for (int id : {int(CSIDC_VAL_ERROR_TITLE), int(CSIDC_VAL_ERROR_MESSAGE), int(CSIDC_VAL_STYLE)})
        Enable(m_hWnd, id, on);
    Show(m_hWnd, CSIDC_VAL_ICON, on);
    const int sel = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_VAL_STYLE), CB_GETCURSEL, 0, 0));
    if (on && sel >= 0) {
        // Style 1 shows the warning icon, 2 the information icon, and any other the error icon.
        // These are shared system icons and must not be destroyed.
        HICON icon = LoadIconW(nullptr, sel == 1 ? IDI_WARNING : sel == 2 ? IDI_INFORMATION : IDI_ERROR);
        ::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_VAL_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
}

void CSValidationErrorPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, CSIDC_VAL_SHOW_ERROR, show);
    DDX_CBIndex(pDX, CSIDC_VAL_STYLE, style);
    DDX_Text(pDX, CSIDC_VAL_ERROR_TITLE, title);
    DDX_Text(pDX, CSIDC_VAL_ERROR_MESSAGE, message);
}

BOOL CSValidationErrorPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == CSIDC_VAL_SHOW_ERROR || (id == CSIDC_VAL_STYLE && HIWORD(wParam) == CBN_SELCHANGE)) {
        ApplyCheck();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// ---- the sheet ----

CSValidationPropertySheet::CSValidationPropertySheet(cells::CTX& ctx, const CSValidationRule* rule, CWnd* parent)
    : CXHelpPropertySheet(CSSTR_VAL_CAPTION, parent), m_criteria(ctx),
      m_rule(rule ? std::make_unique<CSValidationRule>(*rule) : nullptr)
{
    // Leaves out the Apply button, so changes are taken with OK only.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The pages are members of the sheet, which keeps pointers to them; they live exactly as long
    // as it does.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&m_criteria), static_cast<CPropertyPage*>(&m_input),
                                static_cast<CPropertyPage*>(&m_error)}) {
        page->m_psp.dwFlags &= ~DWORD(PSP_HASHELP);
        AddPage(page);
    }
    // Without a rule the pages keep their own starting values until OnInitDialog calls LoadPages,
    // which then creates a default rule.
    if (m_rule)
        LoadPages();
}

CSValidationPropertySheet::~CSValidationPropertySheet() = default;

// Copies the rule into the pages' members, creating a default rule if there is none. Titles and
// messages of a part that is switched off are loaded as empty.
void CSValidationPropertySheet::LoadPages()
{
    if (!m_rule)
        m_rule = std::make_unique<CSValidationRule>();
    const CSValidationRule& r = *m_rule;
    m_criteria.type = r.type, m_criteria.op = r.op;
    m_criteria.formula1 = r.formula1.c_str(), m_criteria.formula2 = r.formula2.c_str();
    m_criteria.ignoreBlank = r.ignoreBlank != 0, m_criteria.inCellList = r.inCellList != 0;
    m_input.show = r.showInput != 0;
    m_input.title = r.showInput ? r.inputTitle.c_str() : u"";
    m_input.message = r.showInput ? r.inputMessage.c_str() : u"";
    m_error.show = r.showError != 0;
    m_error.title = r.showError ? r.errorTitle.c_str() : u"";
    m_error.message = r.showError ? r.errorMessage.c_str() : u"";
    m_error.style = r.errorStyle;
    // A page without a window picks the members up in its own OnInitDialog. Layout comes after the
    // exchange because it reads the combo boxes.
    if (m_criteria.m_hWnd) {
        m_criteria.UpdateData(FALSE);
        m_criteria.Layout();
    }
}

// Needs m_rule, which exists once the constructor was given a rule or LoadPages has run.
void CSValidationPropertySheet::StoreRule()
{
    CSValidationRule& r = *m_rule;
    r.type = BYTE(m_criteria.type), r.op = BYTE(m_criteria.op);
    r.formula1 = m_criteria.formula1.GetString(), r.formula2 = m_criteria.formula2.GetString();
    // Only a plain check, 1, counts as on; a third state, 2, would be stored as off.
    r.ignoreBlank = m_criteria.ignoreBlank == 1, r.inCellList = m_criteria.inCellList == 1;
    // The test formula is built from the type, operator and formulas, so it is reset once they
    // have changed.
    r.ResetTestFormula();
    // A message that is switched on but has neither title nor text is stored as off. One of the
    // two is enough: a title alone keeps it on, with an empty message.
    const bool input = m_input.show && (!m_input.title.IsEmpty() || !m_input.message.IsEmpty());
    r.showInput = input;
    r.inputTitle = input ? m_input.title.GetString() : u"";
    r.inputMessage = input ? m_input.message.GetString() : u"";
    const bool error = m_error.show && (!m_error.title.IsEmpty() || !m_error.message.IsEmpty());
    r.showError = error;
    r.errorTitle = error ? m_error.title.GetString() : u"";
    r.errorMessage = error ? m_error.message.GetString() : u"";
    // The style is kept even when the alert is off.
    r.errorStyle = m_error.style;
}

// Replaces the sheet's rule with a default one; the rule passed to the constructor was copied and
// doesn't change. LoadPages refreshes the criteria page's controls itself, so only the other two
// are left, if they have been opened.
void CSValidationPropertySheet::ClearAll()
{
    m_rule = std::make_unique<CSValidationRule>();
    LoadPages();
    if (m_input.m_hWnd)
        m_input.UpdateData(FALSE);
    if (m_error.m_hWnd)
        m_error.UpdateData(FALSE);
}

BOOL CSValidationPropertySheet::OnInitDialog()
{
    const BOOL result = CXHelpPropertySheet::OnInitDialog();
    // After this m_rule is never null, and the criteria page, if its window exists by now, shows
    // the rule.
    LoadPages();
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), tab = ::GetDlgItem(m_hWnd, kTabControl);
    // A sheet drawn without a tab control aligns the button with its pages instead.
    if (!tab && GetActivePage())
        tab = GetActivePage()->m_hWnd;
    // Without an OK button or something to align with, no Clear All button is made.
    if (ok && tab) {
        RECT okRect{}, tabRect{};
        ::GetWindowRect(ok, &okRect);
        ::GetWindowRect(tab, &tabRect);
        // Window rectangles are in screen coordinates, but a child window is placed in its
        // parent's client coordinates.
        POINT okAt{okRect.left, okRect.top}, tabAt{tabRect.left, tabRect.top};
        ::ScreenToClient(m_hWnd, &okAt);
        ::ScreenToClient(m_hWnd, &tabAt);
        CString text;
        text.LoadString(CSSTR_VAL_CLEAR_ALL);
        // Takes its left edge from the tab and its top and size from OK: with the tab at 10 and a
        // 75 by 23 OK at (200, 300), it sits at (10, 300) with that size. The id goes in the menu
        // argument, as for any child window, and is what OnCommand receives on a click.
        HWND button = ::CreateWindowExW(0, u"BUTTON", text.GetString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                        tabAt.x, okAt.y, okRect.right - okRect.left, okRect.bottom - okRect.top, m_hWnd,
                                        reinterpret_cast<HMENU>(INT_PTR(CSIDC_VAL_CLEAR_ALL)), nullptr, nullptr);
        ::SendMessageW(button, WM_SETFONT, ::SendMessageW(ok, WM_GETFONT, 0, 0), 0);
    }
    return result;
}

BOOL CSValidationPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_VAL_CLEAR_ALL) {
        ClearAll();
        return TRUE;
    }
    return CXHelpPropertySheet::OnCommand(wParam, lParam);
}
