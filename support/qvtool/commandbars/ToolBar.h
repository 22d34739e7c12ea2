// CXTPToolBar, a docked bar of buttons loaded from a TOOLBAR resource (its images from the
// BITMAP of the same id), and CXTPMenuBar, the frame's menu as a bar of popups.
#pragma once

#include "support/qvtool/commandbars/CommandBar.h"
#include "platform/user/Menu.h" // LoadMenu is a macro there, as on Windows

class CMenu;

class CXTPToolBar : public CXTPCommandBar {
    DECLARE_DYNCREATE(CXTPToolBar)
public:
    CXTPToolBar();
    ~CXTPToolBar() override;

    // Replaces the controls by the buttons of the TOOLBAR resource (the frame may supply
    // controls, WM_XTP_CREATECONTROL), records them as the original set and binds the bitmap's
    // images to the ids. The bar's id becomes nIDResource. FALSE (bar unchanged) when the
    // resource is missing or damaged.
    virtual BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE);
    // The bar holds the menu's items (popups for submenus); FALSE for a null menu.
    BOOL LoadMenu(CMenu* pMenu);
    // Whether the user may close the bar (a closed bar is hidden).
    void SetCloseable(BOOL bCloseable) { m_bCloseable = bCloseable; }
    BOOL IsCloseable() const { return m_bCloseable; }
    // Whether the bar may be docked at other edges or float.
    void EnableDocking(DWORD dwFlags) { m_dwDockingFlags = dwFlags; }
    DWORD GetDockingFlags() const { return m_dwDockingFlags; }
    BOOL IsBuiltIn() const { return m_bBuiltIn; }
    void SetBuiltIn(BOOL b) { m_bBuiltIn = b; }

protected:
    BOOL m_bCloseable = TRUE;
    BOOL m_bBuiltIn = TRUE;
    DWORD m_dwDockingFlags = xtpFlagAlignAny;
};

class CXTPMenuBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CXTPMenuBar)
public:
    CXTPMenuBar();
    ~CXTPMenuBar() override;

    // The menu resource through the resource chain; FALSE when it is missing.
    BOOL LoadMenuBar(UINT nIDResource);
    UINT GetMenuID() const { return m_nMenuID; }

    // The frame's keys for the bar, as a window's menu bar takes them: Alt or F10 pressed and
    // released alone selects its first menu, Alt+letter drops the menu of that mnemonic. TRUE
    // when the key was the bar's.
    BOOL TranslateFrameKey(const MSG* pMsg);
    // The bar in use by the keyboard from control nIndex (dropped at once with bOpen): Left and
    // Right move along it, Down, Up or Enter drop the selected menu, a letter drops its menu,
    // Escape, Alt or F10 leave it, as does the dropped menu's end. Headless, it ends where the
    // queued input does.
    void TrackKeyboard(int nIndex, BOOL bOpen);

protected:
    // The places the keyboard moves along: the bar's controls (a ribbon has its own), each
    // with its caption ('&' before its mnemonic); taking one, and opening it (TRUE when that
    // ends the bar's use, as a dropped menu does).
    virtual int KeyItemCount() const;
    virtual BOOL IsKeyItemUsable(int nIndex) const;
    virtual CString GetKeyItemCaption(int nIndex) const;
    virtual void SelectKeyItem(int nIndex);
    virtual BOOL OpenKeyItem(int nIndex);
    virtual void SetKeyTracking(BOOL bTracking);

    UINT m_nMenuID = 0;
    UINT m_nAloneKey = 0; // Alt or F10 down with no other key since
    friend struct CXTPMenuBarKeys;
};
