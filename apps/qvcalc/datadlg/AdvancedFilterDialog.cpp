#include "apps/qvcalc/datadlg/AdvancedFilterDialog.h"

#include "apps/qvcalc/formatdlg/SheetRefs.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Ref.h"

namespace {

enum : UINT { CSMSG_ADV_LIST = 10455, CSMSG_ADV_CRITERIA = 10456, CSMSG_ADV_DESTINATION = 10457 };

HWND ParentOrOwner(HWND dialog)
{
    HWND parent = ::GetParent(dialog);
    return parent ? parent : ::GetWindow(dialog, GW_OWNER);
}

int EditOfButton(int button)
{
    return button == CSIDC_ADV_PICK_LIST       ? CSIDC_ADV_LIST
           : button == CSIDC_ADV_PICK_CRITERIA ? CSIDC_ADV_CRITERIA
                                               : CSIDC_ADV_DESTINATION;
}

} // namespace

CSAdvancedFilterDialog::CSAdvancedFilterDialog(CWnd* parent, CSDoc& sheet)
    : CXHelpDialog(CSIDD_ADVANCED_FILTER, parent), m_sheet(sheet)
{
}

CSAdvancedFilterDialog::~CSAdvancedFilterDialog() = default;

CSFrameData* CSAdvancedFilterDialog::FrameData() const
{
    if (m_frameData)
        return m_frameData;
    CWnd* main = AfxGetMainWnd();
    return main ? CSFrameData::FromWindow(main->m_hWnd) : nullptr;
}

BOOL CSAdvancedFilterDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(CSIDC_ADV_LIST, proposedList.GetString());
    ::GetWindowRect(m_hWnd, &m_saved);
    OnCopyChanged();
    return TRUE;
}

void CSAdvancedFilterDialog::OnCopyChanged()
{
    const bool copy = IsDlgButtonChecked(CSIDC_ADV_COPY) == BST_CHECKED;
    for (int id : {int(CSIDC_ADV_DESTINATION), int(CSIDC_ADV_PICK_DESTINATION), int(CSIDC_ADV_COPY_FORMATS)})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), copy);
}

void CSAdvancedFilterDialog::TogglePick(int button)
{
    HWND edit = ::GetDlgItem(m_hWnd, EditOfButton(button)), pick = ::GetDlgItem(m_hWnd, button);
    auto at = [&](HWND h) {
        RECT r{};
        ::GetWindowRect(h, &r);
        POINT p{r.left, r.top};
        ::ScreenToClient(m_hWnd, &p);
        return std::pair{p, SIZE{r.right - r.left, r.bottom - r.top}};
    };
    if (!m_collapsed) {
        m_pickEdit = EditOfButton(button);
        m_pickButton = button;
        m_anchor = at(edit).first;
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ::ShowWindow(child, SW_HIDE);
        for (HWND h : {edit, pick}) {
            const auto [p, s] = at(h);
            ::MoveWindow(h, p.x - m_anchor.x, p.y - m_anchor.y, s.cx, s.cy, TRUE);
            ::ShowWindow(h, SW_SHOW);
        }
        const auto [bp, bs] = at(pick);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & ~DWORD(WS_CAPTION)));
        ::MoveWindow(m_hWnd, m_saved.left, m_saved.top, bp.x + bs.cx + 2 * ::GetSystemMetrics(SM_CXFRAME),
                     bs.cy + 2 * ::GetSystemMetrics(SM_CYFRAME), TRUE);
        // The sheet takes the mouse only while the dialog is shrunk.
        if (HWND owner = ParentOrOwner(m_hWnd))
            ::EnableWindow(owner, TRUE);
        m_collapsed = true;
        if (CSFrameData* data = FrameData())
            data->SetRangePickWindow(edit);
        return;
    }
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::ShowWindow(child, SW_SHOW);
    HWND picked = ::GetDlgItem(m_hWnd, m_pickEdit);
    for (HWND h : {picked, ::GetDlgItem(m_hWnd, m_pickButton)}) {
        const auto [p, s] = at(h);
        ::MoveWindow(h, p.x + m_anchor.x, p.y + m_anchor.y, s.cx, s.cy, TRUE);
    }
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) | WS_CAPTION));
    ::MoveWindow(m_hWnd, m_saved.left, m_saved.top, m_saved.right - m_saved.left, m_saved.bottom - m_saved.top, TRUE);
    if (HWND owner = ParentOrOwner(m_hWnd))
        ::EnableWindow(owner, FALSE);
    m_collapsed = false;
    if (CSFrameData* data = FrameData())
        data->SetRangePickWindow(nullptr);
    OnCopyChanged();
}

std::unique_ptr<CCRef> CSAdvancedFilterDialog::ReadRange(int edit, UINT message, bool blockNeeded)
{
    CString text;
    GetDlgItemText(edit, text);
    std::u16string t = std::u16string(text.GetString()).substr(0, 1023);
    if (!t.empty() && t[0] == u'(')
        t.erase(0, 1);
    CCRefList* list = t.empty() ? nullptr : ParseSheetRefList(m_sheet, t);
    std::unique_ptr<CCRef> ref;
    if (list && !list->next) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        list->ref->GetRect(c1, r1, c2, r2);
        if (!blockNeeded || c1 != c2 || r1 != r2)
            ref.reset(list->ref->Copy());
    }
    RefListFree(list);
    if (!ref) {
        AfxMessageBox(message, MB_OK);
        ::SetFocus(::GetDlgItem(m_hWnd, edit));
    }
    return ref;
}

void CSAdvancedFilterDialog::OnOK()
{
    auto list = ReadRange(CSIDC_ADV_LIST, CSMSG_ADV_LIST, true);
    if (!list)
        return;
    auto criteria = ReadRange(CSIDC_ADV_CRITERIA, CSMSG_ADV_CRITERIA, true);
    if (!criteria)
        return;
    std::unique_ptr<CCRef> target;
    bool withFormats = false;
    if (IsDlgButtonChecked(CSIDC_ADV_COPY) == BST_CHECKED) {
        target = ReadRange(CSIDC_ADV_DESTINATION, CSMSG_ADV_DESTINATION, false);
        if (!target)
            return;
        withFormats = IsDlgButtonChecked(CSIDC_ADV_COPY_FORMATS) == BST_CHECKED;
    }
    listRange = std::move(list);
    criteriaRange = std::move(criteria);
    destination = std::move(target);
    copyFormats = withFormats;
    CXHelpDialog::OnOK();
}

BOOL CSAdvancedFilterDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == CSIDC_ADV_COPY) {
        OnCopyChanged();
        return TRUE;
    }
    if (id == CSIDC_ADV_PICK_LIST || id == CSIDC_ADV_PICK_CRITERIA || id == CSIDC_ADV_PICK_DESTINATION) {
        TogglePick(id);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
