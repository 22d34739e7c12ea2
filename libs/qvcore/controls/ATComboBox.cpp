/*
 * Fills a combo box with the replace texts of the autotext entries and turns an executed choice
 * into a message to the main window. FillList and OnExecute read the same autocorrect list through
 * m_pApp; without an application the box stays empty and nothing is sent.
 */
#include "libs/qvcore/controls/ATComboBox.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CQVATComboBox, CXTPControlComboBox)

CQVATComboBox::CQVATComboBox(CQVApp* app) : m_pApp(app ? app : dynamic_cast<CQVApp*>(AfxGetApp()))
{
    SetDropDownWidth(140);
    SetWidth(110);
    SetDropDownListStyle(1);
    FillList();
}

UINT CQVATComboBox::GetFireUserChoiceMessage()
{
    static const UINT message = ::RegisterWindowMessageW(u"CQVATComboBox_FireUserChoice");
    return message;
}

void CQVATComboBox::FillList()
{
    // Read before ResetContent, which drops the selection. The row number is what is kept, not the
    // text, so a changed list can put another entry there.
    const int selected = GetCurSel();
    ResetContent();
    if (m_pApp != nullptr) {
        const CQVAutoCorrArr* list = m_pApp->GetAutoCorrArr();
        for (int i = 0; i < list->GetCount(); ++i) {
            const CQVAutoCorrectItem* item = list->GetAutoCorrItemRef(i);
            if (item->IsAutoText())
                AddString(item->GetStrReplace());
        }
    }
    if (selected >= 0)
        SetCurSel(selected);
}

void CQVATComboBox::OnExecute()
{
    const CString text = GetEditText();
    bool listed = false;
    for (int i = 0; i < GetCount() && !listed; ++i)
        listed = GetLBText(i) == text; // exact, case included
    if (listed && m_pApp != nullptr) {
        const CQVAutoCorrArr* list = m_pApp->GetAutoCorrArr();
        const int index = list->IndexOf(text);
        // A local copy whose address goes out in wParam. SendMessage returns only after the
        // handler has finished, so the pointer holds; a posted message would outlive it.
        CQVAutoCorrectItem entry = list->GetAutoCorrItem(index);
        if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) {
            main->SetFocus();
            main->SendMessage(GetFireUserChoiceMessage(), WPARAM(&entry), 0);
        }
    }
    CXTPControlComboBox::OnExecute();
}

void CQVATComboBox::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (auto* other = dynamic_cast<CQVATComboBox*>(pControl))
        m_pApp = other->m_pApp;
    CXTPControlComboBox::Copy(pControl, bRecursive);
}
