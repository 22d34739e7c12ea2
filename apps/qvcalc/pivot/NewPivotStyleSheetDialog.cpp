/*
 * Edits a pivot style sheet in a dialog and runs the command that creates one. Element formats go
 * into the caller's sheet as soon as each edit is accepted, while the name is written only in
 * OnOK. RunNewPivotStyleSheet therefore works on a local sheet, which a Cancel simply drops, and
 * copies it into the collection after OK.
 */
#include "apps/qvcalc/pivot/NewPivotStyleSheetDialog.h"

#include "apps/qvcalc/formatdlg/CellFormatDialog.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

#include <memory>

CSNewPivotSS::CSNewPivotSS(cells::CTX* ctx, CSPivotStyleSheet& sheet)
    : CXHelpDialog(CSIDD_NEW_PIVOT_SS, nullptr), m_ctx(ctx), m_sheet(sheet)
{
}

CSNewPivotSS::~CSNewPivotSS() = default;

BOOL CSNewPivotSS::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(CSIDC_NEW_PIVOT_SS_NAME, m_sheet.name.c_str());
    HWND list = ::GetDlgItem(m_hWnd, CSIDC_NEW_PIVOT_SS_ELEMENTS);
    // EditSelectedElement takes the list position as the element number, so the items must stay in
    // the order they are added here.
    for (int i = 0; i < kPivotStyleElements; ++i) {
        CString text;
        text.LoadString(PivotStyleElementStringId(i));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    return TRUE;
}

BOOL CSNewPivotSS::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_NEW_PIVOT_SS_FORMAT && HIWORD(wParam) == BN_CLICKED) {
        EditSelectedElement();
        return TRUE;
    }
    if (LOWORD(wParam) == CSIDC_NEW_PIVOT_SS_OTHER && HIWORD(wParam) == BN_CLICKED)
        return TRUE;
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CSNewPivotSS::EditSelectedElement()
{
    // LB_GETCURSEL gives -1 without a selection, which the range check turns away.
    const int element = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_NEW_PIVOT_SS_ELEMENTS), LB_GETCURSEL, 0, 0));
    if (element < 0 || element >= kPivotStyleElements)
        return;
    // The editor starts from a default format with the element's present attributes, if it has
    // some, merged over it.
    CSFormat format;
    if (const CSCellFormat* present = m_sheet.GetElementFormat(element))
        format.Record().MergeMatchingPalette(*present);
    BOOL ok = FALSE;
    if (editFormat) {
        ok = editFormat(format);
    } else {
        CSCellFormatDialog sheet(CSSTR_PIVOT_SS_FORMAT_CAPTION, m_ctx, this, CSPAGE_FONT | CSPAGE_BORDER | CSPAGE_FILL);
        sheet.LoadFormat(0, format, CCCellValue());
        if (sheet.DoModal() == IDOK) {
            // ExtractFormat fills three outputs; the inner format and the number format are
            // dropped.
            CSFormat inner;
            CCNumberFormat scratch;
            CSFormat result;
            sheet.ExtractFormat(result, inner, scratch);
            format = result;
            ok = TRUE;
        }
    }
    // Only the attribute record is kept: no number format, no engine attributes.
    if (ok)
        m_sheet.SetElementFormat(element, format.Record());
}

void CSNewPivotSS::OnOK()
{
    CString name;
    GetDlgItemText(CSIDC_NEW_PIVOT_SS_NAME, name);
    // Returning before the base OnOK is what keeps the dialog open; m_sheet still has its former
    // name then.
    if (name.IsEmpty()) {
        if (HWND box = ::GetDlgItem(m_hWnd, CSIDC_NEW_PIVOT_SS_NAME))
            ::SetFocus(box);
        return;
    }
    m_sheet.name.assign(name.GetString(), size_t(name.GetLength()));
    CXHelpDialog::OnOK();
}

BOOL RunNewPivotStyleSheet(cells::CTX* ctx, const CSNewPivotSS::FormatEditor& editor)
{
    CSPivotStyleSheet sheet;
    sheet.name = u"Pivot Style Sheet";
    CSNewPivotSS dialog(ctx, sheet);
    dialog.editFormat = editor;
    // The collection loads its file before anything is added or saved, so no earlier sheet is
    // lost.
    GetPivotStyleSheetNames();
    // An empty editor leaves editFormat empty, so the dialog falls back to the Format Cells sheet.
    const bool ok = dialog.DoModal() == IDOK;
    // The lookup must come before AddPivotStyleSheet; afterwards the name would be found in either
    // case and nothing would count as added.
    const bool added = ok && !FindPivotStyleSheet(sheet.name);
    if (ok)
        AddPivotStyleSheet(sheet.name, std::make_unique<CSPivotStyleSheet>(sheet));
    // An empty path means there is no file to write, so the collection stays in memory only.
    const std::u16string path = PivotStyleSheetsPath();
    if (!path.empty())
        SavePivotStyleSheets(path);
    return added ? TRUE : FALSE;
}
