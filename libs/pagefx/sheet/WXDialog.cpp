/*
 * Ties a page to its sheet: closing a page tells the parent, and a preview refresh goes through
 * the parent too.
 */
#include "libs/pagefx/sheet/WXDialog.h"

#include "libs/pagefx/sheet/WXProperty.h"

CWXDialog::CWXDialog(UINT nIDTemplate, CFX* effect, CWnd* pParent) : CDialog(nIDTemplate, pParent), m_pFX(effect) {}

CWXDialog::~CWXDialog() = default;

void CWXDialog::OnOK()
{
    // Posted, not sent, so the page finishes its own closing before the sheet acts on the message.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_FX_SHEET_OK, 0, 0);
    CDialog::OnOK();
}

void CWXDialog::OnCancel()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_FX_SHEET_CANCEL, 0, 0);
    CDialog::OnCancel();
}

void CWXDialog::RefreshPreview()
{
    // With no parent, or one of another type, the cast gives null and nothing is refreshed.
    if (auto* sheet = dynamic_cast<CWXProperty*>(GetParent()))
        sheet->m_preview.Refresh();
}
