/*
 * Keeps a combo box in step with the active view's styles in both directions. The list is refilled
 * on first use, since m_bRefill starts TRUE, and again when the document has raised
 * styleListChanged. OnUpdateControl carries the selection's style into the box, and OnSelChange
 * carries the picked or typed name back to the view.
 */
#include "apps/qvwrite/view/IPStyleNameCombo.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"
#include "support/qvshare/shell/Shell.h"

#include <string>

CWIPStyleNameComboBox::CWIPStyleNameComboBox() = default;

CWIPStyleNameComboBox::~CWIPStyleNameComboBox() = default;

void CWIPStyleNameComboBox::FillList()
{
    CWView* view = GetActiveWView();
    // Returning here leaves m_bRefill set, so a later update or choice tries again.
    if (!view || !m_hWnd)
        return;
    ResetContent();
    for (int i = 0; i < view->GetStyleCount(); ++i) {
        CString name;
        view->GetStyleName(i, name);
        InsertString(i, name);
    }
    m_bRefill = FALSE;
}

void CWIPStyleNameComboBox::TakeStyleListChange()
{
    CWView* view = GetActiveWView();
    CWDocument* doc = view ? view->GetWDocument() : nullptr;
    if (doc && doc->styleListChanged) {
        // Cleared as it is taken, so one change causes one refill.
        doc->styleListChanged = 0;
        FillList();
    }
}

void CWIPStyleNameComboBox::OnSelChange()
{
    if (m_bRefill)
        FillList();
    CWView* view = GetActiveWView();
    if (!view)
        return;
    // The chosen text is read before a refill empties the list.
    CString text;
    const int sel = GetCurSel();
    if (sel >= 0)
        GetLBText(sel, text);
    else
        GetWindowText(text);
    TakeStyleListChange();
    view->ApplyStyleByName(text);
    view->m_strStyleText = text;
}

void CWIPStyleNameComboBox::OnUpdateControl()
{
    if (m_bRefill)
        FillList();
    CWView* view = GetActiveWView();
    if (!view)
        return;
    TakeStyleListChange();
    const std::u16string current = view->GetSelectionStyleName();
    // -1 starts the search at the first entry; the whole name has to match, but not its case.
    const int found = current.empty() ? CB_ERR : FindStringExact(-1, CString(current.c_str()));
    if (FocusInside())
        return;
    const int want = found == CB_ERR ? -1 : found;
    if (want != GetCurSel())
        SetCurSel(want);
}
