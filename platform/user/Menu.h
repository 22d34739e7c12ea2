// Menus of the Win32 API: menu bars and popups as item lists, loaded from menu templates,
// and TrackPopupMenu answered headless by a test's choice (TestPopupMenuChoose).
// A bad HMENU fails the call with ERROR_INVALID_MENU_HANDLE.
#pragma once

#include "platform/user/UserTypes.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_END 0x00000080L
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
// Pictures an item may show beside its text (MENUITEMINFO::hbmpItem) that are no bitmap: drawn
// by the owner (WM_MEASUREITEM/WM_DRAWITEM with the item's id and data), or a window button's glyph.
#define HBMMENU_CALLBACK ((HBITMAP)-1)
#define HBMMENU_POPUP_CLOSE ((HBITMAP)8)
#define HBMMENU_POPUP_RESTORE ((HBITMAP)9)
#define HBMMENU_POPUP_MAXIMIZE ((HBITMAP)10)
#define HBMMENU_POPUP_MINIMIZE ((HBITMAP)11)
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

typedef struct tagMENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
typedef MENUITEMINFOW MENUITEMINFO;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu); // with its submenus
BOOL IsMenu(HMENU hMenu);
// A menu template (MENUITEMTEMPLATEHEADER + items) from a module's resources or from memory.
// Null with ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_INVALID_DATA for a damaged template.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
HMENU LoadMenuIndirectW(const void* lpMenuTemplate);
// The template's size is known here; LoadMenuIndirectW trusts its input as Windows does.
HMENU LoadMenuFromTemplate(const BYTE* data, size_t size);
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags); // leaves a submenu alive
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags); // destroys a submenu
int GetMenuItemCount(HMENU hMenu);                           // -1 for a bad menu
UINT GetMenuItemID(HMENU hMenu, int nPos);                   // -1 for a popup or bad position
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags); // (UINT)-1 when there is no such item
// Return the previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED), (DWORD)-1 without such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck);
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
HMENU GetMenu(HWND hWnd);
// The menu bar is not drawn, but on a display the keyboard takes it (DefWindowProcW's SC_KEYMENU,
// from Alt or F10 pressed alone or Alt+letter): WM_ENTERMENULOOP (FALSE) and WM_INITMENU, then
// WM_MENUSELECT as the arrows move along it; Down or Enter drops the selected menu, Left and
// Right there go on to the next, Escape goes back to the bar and leaves it; the choice is posted
// as WM_COMMAND after WM_EXITMENULOOP.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert); // none: headless windows have no system menu
// Sends WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP and WM_EXITMENULOOP to hWnd
// (none with TPM_NONOTIFY), then takes the next choice given by TestPopupMenuChoose; with no
// choice given and hWnd on the display the user chooses: the menu shows as a pop-up over every
// window, with the pointer and the keys, WM_MENUSELECT telling hWnd what is chosen and
// WM_ENTERIDLE (MSGF_MENU, the menu's window) when the loop waits. The menu is placed whole in
// the work area (flipped to the other side of the point, or of its parent, where it has no room);
// one taller than the work area scrolls, with arrows at its top and bottom. Owner-drawn items are
// measured (WM_MEASUREITEM) before it shows and drawn by hWnd (WM_DRAWITEM) as they are painted;
// a letter that is no item's mnemonic asks hWnd (WM_MENUCHAR). With TPM_RETURNCMD returns the
// choice, else posts WM_COMMAND with it. Without a choice (or for a choice that is not an
// enabled item of the menu) the menu is dismissed: 0, and one line is logged.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, const void* lptpm);
// The screen rectangle of an item of a menu that is open on the display; FALSE when it is not.
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);
#define MSGF_MENU 2
#define MN_GETHMENU 0x01E1 // asks an open menu's window for its menu
#define LoadMenu LoadMenuW
#define LoadMenuIndirect LoadMenuIndirectW
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define ModifyMenu ModifyMenuW
#define InsertMenuItem InsertMenuItemW
#define GetMenuItemInfo GetMenuItemInfoW
#define SetMenuItemInfo SetMenuItemInfoW
#define GetMenuString GetMenuStringW

// The test driver's answer for the next TrackPopupMenu (0: dismiss). Answers queue up.
void TestPopupMenuChoose(UINT id);
// With it on, a headless TrackPopupMenu without a scripted choice runs the menu as on a display,
// on the queued input: its window paints, and each time the queue is empty the owner gets
// WM_ENTERIDLE, where a test looks at the menu and gives the next input; when it gives none the
// menu is dismissed.
void TestPopupMenuTrackForTesting(BOOL on);
