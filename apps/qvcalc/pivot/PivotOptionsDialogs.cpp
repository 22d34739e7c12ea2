/*
 * Runs two modal dialogs for pivot settings and passes on what the user chose. The field dialog
 * leaves its field untouched: OnOK copies the controls into the dialog's own caption and
 * subtotals, and ShowPivotFieldOptions hands those to the CPivotTableUI after IDOK. The table
 * dialog instead writes straight into the table through its setters during data exchange, so
 * ShowPivotTableOptions has nothing to copy afterwards. In both cases the caller's callback runs
 * last, when the new settings are in place.
 */
#include "apps/qvcalc/pivot/PivotOptionsDialogs.h"

#include "apps/qvcalc/pivot/CalcFieldOptionsDialog.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "support/qvpivot/PivotTableUI.h"

#include <string>

using orvanta::pivot::CPivotFieldSubtotals;

namespace {

// Function codes 0 to 5 get a line in the list; the name for a code is the part of string 10012 at
// the same position.
constexpr int kListedFunctions = 6;

// The buffer has one unit more than the text because GetWindowTextW also writes a terminating
// null, which the resize cuts off again: a text of 3 units uses a buffer of 4. A missing control
// gives an empty string.
std::u16string TextOf(HWND dialog, int id)
{
    if (HWND h = ::GetDlgItem(dialog, id)) {
        const int n = ::GetWindowTextLengthW(h);
        std::u16string buffer(size_t(n) + 1, u'\0');
        ::GetWindowTextW(h, buffer.data(), n + 1);
        buffer.resize(size_t(n));
        return buffer;
    }
    return {};
}

} // namespace

// ---- field options ----

CSPivotFieldOptions::CSPivotFieldOptions(orvanta::pivot::CPivotField& f, CWnd* parent)
    : CXHelpDialog(CSIDD_PIVOT_FIELD_OPTIONS, parent), field(f)
{
    // Starts from an empty function list, so that what OnOK adds is not mixed with anything the
    // default constructor may have put there.
    subtotals.functions.clear();
}

CSPivotFieldOptions::~CSPivotFieldOptions() = default;

BOOL CSPivotFieldOptions::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    caption = field.caption;
    SetDlgItemText(CSIDC_PIVOT_FIELD_CAPTION, caption.str().c_str());
    const int type = field.subtotals.type;
    // The radio ids follow the order of the type constants, so the type is used as an offset from
    // the first id. A type outside the range checks no radio here.
    if (type >= CPivotFieldSubtotals::kAutomatic && type <= CPivotFieldSubtotals::kNone)
        CheckDlgButton(CSIDC_PIVOT_SUBTOTAL_AUTO + type, BST_CHECKED);
    CString all;
    all.LoadString(10012);
    const std::u16string names(all.GetString(), size_t(all.GetLength()));
    HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_SUBTOTAL_FUNCTIONS);
    size_t start = 0;
    // Splits the names at the bars. With "A|B", code 0 takes "A" and start becomes 2, code 1 takes
    // "B" and start becomes 4, one past the size. From then on the names are empty, and the test
    // on start keeps substr from throwing.
    for (int code = 0; code < kListedFunctions; ++code) {
        const size_t bar = names.find(u'|', start);
        const std::u16string text = start <= names.size() ? names.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start)
                                                          : std::u16string();
        // A sorting list may insert the line anywhere, so the code is kept as item data at the
        // returned index and OnOK reads it from there rather than from the line number.
        const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(code));
        if (field.subtotals.find(code))
            ::SendMessageW(list, LB_SETSEL, TRUE, at);
        start = bar == std::u16string::npos ? names.size() + 1 : bar + 1;
    }
    return TRUE;
}

BOOL CSPivotFieldOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // The function list can be used only with the custom radio. The click still goes on to the
    // base class below.
    if (HIWORD(wParam) == BN_CLICKED && id >= CSIDC_PIVOT_SUBTOTAL_AUTO && id <= CSIDC_PIVOT_SUBTOTAL_NONE) {
        if (HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_SUBTOTAL_FUNCTIONS))
            ::EnableWindow(list, id == CSIDC_PIVOT_SUBTOTAL_CUSTOM);
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// Everything is read before the base OnOK ends the dialog, since the controls no longer exist once
// DoModal has returned to the caller.
void CSPivotFieldOptions::OnOK()
{
    caption = orvanta::types::CString(TextOf(m_hWnd, CSIDC_PIVOT_FIELD_CAPTION));
    int type = CPivotFieldSubtotals::kNone;
    if (IsDlgButtonChecked(CSIDC_PIVOT_SUBTOTAL_NONE))
        type = CPivotFieldSubtotals::kNone;
    else if (IsDlgButtonChecked(CSIDC_PIVOT_SUBTOTAL_CUSTOM))
        type = CPivotFieldSubtotals::kCustom;
    else if (IsDlgButtonChecked(CSIDC_PIVOT_SUBTOTAL_AUTO))
        type = CPivotFieldSubtotals::kAutomatic;
    subtotals.setType(type);
    if (type == CPivotFieldSubtotals::kCustom) {
        HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_SUBTOTAL_FUNCTIONS);
        const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        // LB_GETSEL returns a negative value on error, so only a result above zero counts as
        // selected.
        for (int i = 0; i < count; ++i)
            if (::SendMessageW(list, LB_GETSEL, WPARAM(i), 0) > 0)
                subtotals.addFunction(int(::SendMessageW(list, LB_GETITEMDATA, WPARAM(i), 0)));
    }
    CXHelpDialog::OnOK();
}

// ---- table options ----

CSPivotTableOptionsDialog::CSPivotTableOptionsDialog(orvanta::pivot::CBasePivotTable& table, CWnd* parent)
    : CXHelpDialog(CSIDD_PIVOT_TABLE_OPTIONS, parent), m_table(table)
{
}

CSPivotTableOptionsDialog::~CSPivotTableOptionsDialog() = default;

void CSPivotTableOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // Without this test a missing check box would read as unchecked on saving and switch its
    // option off in the table.
    auto has = [&](int id) { return ::GetDlgItem(m_hWnd, id) != nullptr; };
    if (!pDX->m_bSaveAndValidate) {
        if (has(CSIDC_PIVOT_TABLE_CAPTION))
            SetDlgItemText(CSIDC_PIVOT_TABLE_CAPTION, m_table.caption.str().c_str());
        const std::pair<int, bool> boxes[] = {
            {CSIDC_PIVOT_COL_TOTALS, m_table.columnGrandTotals}, {CSIDC_PIVOT_ROW_TOTALS, m_table.rowGrandTotals},
            {CSIDC_PIVOT_AUTOFORMAT, m_table.autoFormat},        {CSIDC_PIVOT_MERGE_LABELS, m_table.mergeLabels},
            {CSIDC_PIVOT_PRESERVE_FORMAT, m_table.preserveFormatting},
        };
        for (const auto& [id, on] : boxes)
            if (has(id))
                CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    auto checked = [&](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    if (has(CSIDC_PIVOT_TABLE_CAPTION))
        m_table.setCaption(orvanta::types::CString(TextOf(m_hWnd, CSIDC_PIVOT_TABLE_CAPTION)));
    if (has(CSIDC_PIVOT_COL_TOTALS))
        m_table.setColsGrandTotals(checked(CSIDC_PIVOT_COL_TOTALS));
    if (has(CSIDC_PIVOT_ROW_TOTALS))
        m_table.setRowsGrandTotals(checked(CSIDC_PIVOT_ROW_TOTALS));
    if (has(CSIDC_PIVOT_AUTOFORMAT))
        m_table.setAutoFormat(checked(CSIDC_PIVOT_AUTOFORMAT));
    if (has(CSIDC_PIVOT_MERGE_LABELS))
        m_table.setMergeLabels(checked(CSIDC_PIVOT_MERGE_LABELS));
    if (has(CSIDC_PIVOT_PRESERVE_FORMAT))
        m_table.setPreserveFormatting(checked(CSIDC_PIVOT_PRESERVE_FORMAT));
}

// ---- running them ----

bool ShowPivotFieldOptions(orvanta::pivot::CPivotTableUI& ui, orvanta::pivot::CPivotField* field, CWnd* parent,
                           const std::function<void()>& applied)
{
    if (!field)
        return false;
    // A calculated field is also a CPivotField, so this more specific type has to be tested first.
    if (auto* calc = dynamic_cast<orvanta::pivot::CPivotCalcField*>(field)) {
        CSPivotCalcFieldOptions dialog(*calc, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        ui.changeFieldOptions(*calc, dialog.name, dialog.function);
    } else {
        CSPivotFieldOptions dialog(*field, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        ui.changeFieldOptions(*field, dialog.caption, dialog.subtotals);
    }
    // Calling an empty std::function throws, so the callback may be left out.
    if (applied)
        applied();
    return true;
}

bool ShowPivotTableOptions(orvanta::pivot::CPivotTableUI& ui, CWnd* parent, const std::function<void()>& applied)
{
    orvanta::pivot::CBasePivotTable* table = ui.attached();
    if (!table || !ui.tableValid())
        return false;
    CSPivotTableOptionsDialog dialog(*table, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Validity is tested again because it may have changed while the dialog was open. The result
    // is true after OK even when the callback is skipped.
    if (ui.tableValid() && applied)
        applied();
    return true;
}
