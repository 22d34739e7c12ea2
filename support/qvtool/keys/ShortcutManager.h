// CXTPShortcutManager: the frame's keyboard shortcuts. SetAccelerators takes a table from the
// resources as the default; the user's changes replace it (UpdateAcellTable) and are saved in
// the profile under the bars' key (value "Shortcuts"). The frame's pre-translation asks the
// manager first, so a key press runs its command.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/StdControls.h"
#include "platform/user/UserResource.h"
#include "support/qvtool/XTPDefines.h"

#include <vector>

// One shortcut; an array of these is an array of ACCEL.
struct CXTPShortcutManagerAccel : ACCEL {};

class CXTPShortcutManager : public CCmdTarget {
public:
    explicit CXTPShortcutManager(CXTPCommandBars* pCommandBars = nullptr);
    ~CXTPShortcutManager() override;

    // The ACCELERATOR resource becomes the default and current table; FALSE when missing.
    BOOL SetAccelerators(UINT nIDAccel);
    // The current table becomes these entries (and the frame's table follows).
    void UpdateAcellTable(LPACCEL lpAccel, int nSize);
    void UpdateAcellTable(CXTPShortcutManagerAccel* lpAccel, int nSize);
    // Back to the default table.
    void Reset();
    int GetAccelCount() const { return int(m_accels.size()); }
    const std::vector<ACCEL>& GetAccels() const { return m_accels; }
    const std::vector<ACCEL>& GetDefaultAccels() const { return m_default; }
    // A table handle of the current entries (owned here; null when empty).
    HACCEL GetDefaultAccelerator() const;

    // "Shortcuts" under the profile section; missing or damaged data leaves the table.
    void SaveShortcuts(LPCTSTR lpszProfileName) const;
    BOOL LoadShortcuts(LPCTSTR lpszProfileName);
    std::vector<BYTE> SaveBytes() const;
    BOOL LoadBytes(const BYTE* data, size_t size);

    // A key message that is a current shortcut sends WM_COMMAND to the frame: TRUE.
    BOOL TranslateAccelerator(MSG* pMsg);
    // The first shortcut of the command as text ("Ctrl+Shift+F5"); FALSE when none.
    BOOL FindDefaultAccelerator(UINT nCmd, CString& strShortcut) const;
    static CString PASCAL Format(const ACCEL& accel);

    // An edit field that records the key combination pressed in it.
    class CKeyAssign : public CEdit {
    public:
        CKeyAssign();
        void SetShortcutManager(CXTPShortcutManager* pManager) { m_pManager = pManager; }
        // The keys pressed (fVirt and key); IsKeyDefined FALSE until one is.
        const ACCEL& GetAccel() const { return m_accel; }
        BOOL IsKeyDefined() const { return m_bDefined; }
        void ResetKey();
        // Records vk with the modifiers now down, as a key press in the field would.
        void SetKey(UINT vk);
        BOOL PreTranslateMessage(MSG* pMsg) override;

    private:
        CXTPShortcutManager* m_pManager = nullptr;
        ACCEL m_accel{};
        BOOL m_bDefined = FALSE;
    };

private:
    void Rebuild();
    CXTPCommandBars* m_pCommandBars;
    std::vector<ACCEL> m_accels;
    std::vector<ACCEL> m_default;
    mutable HACCEL m_hAccel = nullptr;
};
