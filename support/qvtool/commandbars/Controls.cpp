/*
 * Keeps a bar's controls in order and passes additions through one Add, which the other Add,
 * AddClone and LoadMenu lead to: it sets the control's back pointer, id and command bars and asks
 * the parent bar for a new layout. Detach takes one control out again, and RemoveAll deletes them
 * all. The set that Reset restores is a second collection of clones without a parent bar, so
 * filling it asks for no layout.
 */
#include "support/qvtool/commandbars/Controls.h"

#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXTPControls, CCmdTarget)

CXTPControls::CXTPControls() = default;

CXTPControls::~CXTPControls() { RemoveAll(); }

CXTPControl* CXTPControls::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_controls.size() ? m_controls[size_t(nIndex)] : nullptr;
}

CXTPControl* CXTPControls::Add(XTPControlType controlType, int nId, LPCTSTR lpszParameter, int nBefore,
                               BOOL bTemporary)
{
    CXTPControl* control = XTPCreateControlOfType(controlType);
    return control != nullptr ? Add(control, nId, lpszParameter, nBefore, bTemporary) : nullptr;
}

// An nBefore of 1 puts the control between the first two; a negative one or one past the end
// appends. The temporary flag is overwritten, so a control added without it becomes permanent.
CXTPControl* CXTPControls::Add(CXTPControl* pControl, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    if (pControl == nullptr)
        return nullptr;
    size_t at = nBefore < 0 || size_t(nBefore) > m_controls.size() ? m_controls.size() : size_t(nBefore);
    m_controls.insert(m_controls.begin() + std::ptrdiff_t(at), pControl);
    pControl->m_pControls = this;
    if (lpszParameter != nullptr)
        pControl->SetParameter(lpszParameter);
    pControl->SetTemporary(bTemporary);
    pControl->SetID(nId != 0 ? nId : pControl->GetID());
    // A popup bar made without command bars takes over this collection's; one that has its own
    // keeps them.
    if (CXTPCommandBar* popup = pControl->GetCommandBar(); popup != nullptr && popup->GetCommandBars() == nullptr)
        popup->SetCommandBars(GetCommandBars());
    if (m_pParent != nullptr)
        m_pParent->OnRecalcLayout();
    return pControl;
}

CXTPControl* CXTPControls::AddClone(CXTPControl* pClone, int nBefore, BOOL bRecursive)
{
    if (pClone == nullptr)
        return nullptr;
    CXTPControl* copy = pClone->Clone(bRecursive);
    // Id 0 keeps the id of the copy, and the temporary flag is passed on because Add would
    // otherwise clear it.
    return copy != nullptr ? Add(copy, 0, nullptr, nBefore, pClone->IsTemporary()) : nullptr;
}

CXTPControl* CXTPControls::Detach(CXTPControl* pControl)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), pControl);
    if (it == m_controls.end())
        return nullptr;
    m_controls.erase(it);
    pControl->m_pControls = nullptr;
    if (m_pParent != nullptr)
        m_pParent->OnRecalcLayout();
    return pControl;
}

// Detach gives null for a control that is not here, and deleting null does nothing.
void CXTPControls::Remove(CXTPControl* pControl) { delete Detach(pControl); }

void CXTPControls::Remove(int nIndex) { Remove(GetAt(nIndex)); }

void CXTPControls::RemoveAll()
{
    // The list is emptied before the deletes, so code run by a control's destructor finds no
    // half-deleted neighbours here. Unlike Detach, this asks for no layout.
    std::vector<CXTPControl*> controls;
    controls.swap(m_controls);
    for (CXTPControl* c : controls)
        delete c;
}

CXTPControl* CXTPControls::FindControl(int nId) const { return FindControl(xtpControlError, nId, FALSE, FALSE); }

CXTPControl* CXTPControls::FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const
{
    for (CXTPControl* c : m_controls) {
        if ((type == xtpControlError || c->GetType() == type) && c->GetID() == nId && (!bVisible || c->IsVisible()))
            return c;
    }
    // This level is searched in full before popups are opened, so a direct control wins over one
    // in an earlier popup. The visibility test is made on the matching control, not on the one
    // that carries the popup.
    if (bRecursive) {
        for (CXTPControl* c : m_controls) {
            CXTPCommandBar* popup = c->GetCommandBar();
            // A popup that holds this same collection would recurse without end.
            if (popup == nullptr || popup->GetControls() == this)
                continue;
            if (CXTPControl* found = popup->GetControls()->FindControl(type, nId, bVisible, TRUE))
                return found;
        }
    }
    return nullptr;
}

int CXTPControls::IndexOf(const CXTPControl* pControl) const
{
    auto it = std::find(m_controls.begin(), m_controls.end(), pControl);
    return it == m_controls.end() ? -1 : int(it - m_controls.begin());
}

BOOL CXTPControls::LoadMenu(CMenu* pMenu)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return FALSE;
    CXTPCommandBars* bars = GetCommandBars();
    BOOL beginGroup = FALSE;
    const int count = int(pMenu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
        if (!::GetMenuItemInfoW(pMenu->m_hMenu, UINT(i), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR) {
            // Held until a control is really added, so several separators in a row begin one group
            // and a trailing one has no effect.
            beginGroup = TRUE;
            continue;
        }
        CString text;
        pMenu->GetMenuString(UINT(i), text, MF_BYPOSITION);
        // Cuts off the shortcut text: a menu string of Open, a tab and Ctrl+O gives the caption
        // Open.
        int tab = text.Find(u'\t');
        if (tab >= 0)
            text = text.Left(tab);
        XTP_COMMANDBARS_CREATECONTROL cc;
        cc.bToolBar = FALSE;
        cc.pMenu = pMenu;
        cc.nIndex = i;
        cc.strCaption = text;
        cc.nID = info.hSubMenu != nullptr ? 0 : int(info.wID);
        cc.controlType = info.hSubMenu != nullptr ? xtpControlPopup : xtpControlButton;
        cc.pCommandBar = m_pParent;
        // From here on cc is used for the id, type and style instead of the menu's own values, so
        // what the request leaves there counts.
        CXTPControl* control = bars != nullptr ? bars->RequestControl(cc) : nullptr;
        if (control == nullptr)
            control = XTPCreateControlOfType(cc.controlType);
        if (control == nullptr)
            continue;
        Add(control, cc.nID);
        if (cc.pControl == nullptr || control->GetCaption().IsEmpty())
            control->SetCaption(text);
        if (cc.buttonStyle != xtpButtonAutomatic)
            control->SetStyle(cc.buttonStyle);
        control->SetBeginGroup(beginGroup);
        beginGroup = FALSE;
        if (info.hSubMenu != nullptr && control->GetCommandBar() == nullptr) {
            CMenu sub;
            sub.Attach(info.hSubMenu);
            XTP_COMMANDBARS_CREATEBAR cb;
            cb.bPopup = TRUE;
            cb.nID = UINT(cc.nID);
            cb.lpcstrCaption = text.GetString();
            CXTPCommandBar* popup = bars != nullptr ? bars->RequestBar(cb) : nullptr;
            if (popup == nullptr)
                popup = CXTPPopupBar::CreatePopupBar(bars); // else the site's new bar is handed over
            popup->SetTitle(text);
            popup->GetControls()->LoadMenu(&sub);
            // The handle belongs to the parent menu; without the detach, the destructor of sub
            // would destroy it.
            sub.Detach();
            control->SetCommandBar(popup);
            popup->InternalRelease();
        }
    }
    return TRUE;
}

// Temporary controls are left out, so a reset drops them. The command bars are set by hand since
// this copy has no parent to ask.
void CXTPControls::CreateOriginalControls()
{
    m_pOriginal = std::make_unique<CXTPControls>();
    m_pOriginal->m_pCommandBars = GetCommandBars();
    for (CXTPControl* c : m_controls)
        if (!c->IsTemporary())
            m_pOriginal->AddClone(c, -1, FALSE);
}

void CXTPControls::Reset()
{
    if (!m_pOriginal)
        return;
    RemoveAll();
    for (int i = 0; i < m_pOriginal->GetCount(); ++i)
        AddClone(m_pOriginal->GetAt(i), -1, FALSE);
    // Needed for an empty original set, when no Add asks for the layout.
    if (m_pParent != nullptr)
        m_pParent->OnRecalcLayout();
}

void CXTPControls::Copy(const CXTPControls* pOther, BOOL bRecursive)
{
    // Copying from itself must stop here, since RemoveAll would delete the source.
    if (pOther == nullptr || pOther == this)
        return;
    RemoveAll();
    for (int i = 0; i < pOther->GetCount(); ++i)
        AddClone(pOther->GetAt(i), -1, bRecursive);
}

void CXTPControls::SetParent(CXTPCommandBar* pParent) { m_pParent = pParent; }

// The member set by SetCommandBars also counts when there is a parent bar that has no command bars
// yet.
CXTPCommandBars* CXTPControls::GetCommandBars() const
{
    if (m_pParent != nullptr && m_pParent->GetCommandBars() != nullptr)
        return m_pParent->GetCommandBars();
    return m_pCommandBars;
}
