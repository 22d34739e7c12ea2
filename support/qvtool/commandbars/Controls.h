// CXTPControls: the ordered controls of a command bar (or of a ribbon group), which it owns, and
// the bar's original set that a reset restores.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/user/Menu.h" // LoadMenu is a macro there, as on Windows
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

class CMenu;

class CXTPControls : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPControls)
public:
    CXTPControls();
    ~CXTPControls() override;

    int GetCount() const { return int(m_controls.size()); }
    // Null for a bad index.
    CXTPControl* GetAt(int nIndex) const;
    CXTPControl* GetFirst() const { return GetAt(0); }

    // A new control of the type (null for an unknown type), inserted before nBefore (-1 or past
    // the end: appended).
    CXTPControl* Add(XTPControlType controlType, int nId, LPCTSTR lpszParameter = nullptr, int nBefore = -1,
                     BOOL bTemporary = FALSE);
    // Takes ownership of pControl (made with new); nId 0 keeps its id. Null for a null control.
    CXTPControl* Add(CXTPControl* pControl, int nId = 0, LPCTSTR lpszParameter = nullptr, int nBefore = -1,
                     BOOL bTemporary = FALSE);
    CXTPControl* AddClone(CXTPControl* pClone, int nBefore = -1, BOOL bRecursive = FALSE);
    // Deletes the control; unknown controls and bad indexes are ignored.
    void Remove(CXTPControl* pControl);
    void Remove(int nIndex);
    void RemoveAll();
    // Takes the control out without deleting it (the caller owns it then); null when not here.
    CXTPControl* Detach(CXTPControl* pControl);

    // The first control with the id (of the type when it is not xtpControlError, visible only
    // when bVisible, inside popup bars too when bRecursive); null when none.
    CXTPControl* FindControl(int nId) const;
    CXTPControl* FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const;
    int IndexOf(const CXTPControl* pControl) const;

    // Fills the collection from a menu: items become buttons, submenus popups with popup bars,
    // separators begin groups; the frame may supply controls (WM_XTP_CREATECONTROL).
    BOOL LoadMenu(CMenu* pMenu);

    // Records the present controls as the set a reset restores.
    void CreateOriginalControls();
    CXTPControls* GetOriginalControls() const { return m_pOriginal.get(); }
    void ClearOriginalControls() { m_pOriginal.reset(); }
    // Replaces the controls by copies of the original set; nothing without one.
    void Reset();

    // Copies of the other collection's controls replace these.
    void Copy(const CXTPControls* pOther, BOOL bRecursive = TRUE);

    CXTPCommandBar* GetParent() const { return m_pParent; }
    void SetParent(CXTPCommandBar* pParent);
    CXTPCommandBars* GetCommandBars() const;
    // Command bars to use while no parent bar says (ribbon groups, loose collections).
    void SetCommandBars(CXTPCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }

private:
    std::vector<CXTPControl*> m_controls; // owned
    std::unique_ptr<CXTPControls> m_pOriginal;
    CXTPCommandBar* m_pParent = nullptr;
    CXTPCommandBars* m_pCommandBars = nullptr;
};
