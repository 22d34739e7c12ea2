// The window-message entries of CWnd message maps (ON_WM_*), their reflected forms for
// controls (ON_WM_*_REFLECT), and the message structures their handlers receive.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/user/OwnerDraw.h"
#include "platform/user/UserTypes.h"

// Forward declarations are enough because the enum and the macros name these classes just in
// pointer and member-pointer types. A source file that expands an entry needs the complete CWnd as
// a base of its map's class, or the cast in QV_ON_WM_ does not compile.
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CListBox;

// ---- owner-draw messages ----
#ifndef WM_VKEYTOITEM
#define WM_VKEYTOITEM 0x002E
#endif
#ifndef WM_CHARTOITEM
#define WM_CHARTOITEM 0x002F
#endif
#ifndef WM_COMPAREITEM
#define WM_COMPAREITEM 0x0039
#endif


// The field order is the Win32 layout and must stay. With 8-byte handles the three UINTs take 12
// bytes, 4 bytes of padding follow, hwndItem is at 16 and itemData at 24. Here itemID comes before
// hwndItem; COMPAREITEMSTRUCT has the handle first.
typedef struct tagDELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    // The value the application stored with the item. If it points to memory, the delete message
    // is the owner's chance to free it.
    ULONG_PTR itemData;
} DELETEITEMSTRUCT, *PDELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

typedef struct tagCOMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    // An index of -1 means the item is not in the list yet, as when a new item is being placed in
    // a sorted list; the handler then has to compare by itemData1 rather than look the item up.
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *PCOMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

// ---- WM_SIZING edges ----
#ifndef WMSZ_LEFT
#define WMSZ_LEFT 1
// One guard covers all eight edges, so a header that defines WMSZ_LEFT earlier has to bring the
// other seven with it.
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
// A corner is the sum of its two edges: top 3 + left 1 = 4, bottom 6 + right 2 = 8. So edge / 3
// gives the row and edge % 3 the column: 7 gives 2 (bottom) and 1 (left).
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8
#endif

// ---- WM_HELP ----
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
typedef struct tagHELPINFO {
    UINT cbSize;
    // Selects how the next two fields are read: for HELPINFO_WINDOW they are a control ID and a
    // window handle, for HELPINFO_MENUITEM a menu item ID and a menu handle.
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    // In screen coordinates, so convert it before comparing it with a client rectangle.
    POINT MousePos;
} HELPINFO, *LPHELPINFO;

// ---- WM_GETDLGCODE answers ----
#ifndef DLGC_WANTARROWS
#define DLGC_WANTARROWS 0x0001
// The answers are bits to be combined: a control that wants arrows and characters returns 0x0001 |
// 0x0080 = 0x0081.
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS, so a caller that tests the answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#endif

// ---- WM_CTLCOLORxxx: every one reaches the ON_WM_CTLCOLOR entry with its code ----
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// The number of codes, not a code itself: valid values run from 0 to 6, which suits it as an array
// size.
#define CTLCOLOR_MAX 7

// The lParam of a WM_CTLCOLOR entry's message: the control, its DC and its CTLCOLOR_ code.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    // The separate WM_CTLCOLORxxx messages tell the kind of control by their message number. Once
    // they share one entry that number is gone, so the kind has to travel here beside the handle
    // and the DC.
    UINT nCtlType;
};

// Signatures of the window-message entries (continuing AfxSig).
enum AfxWndSig : UINT_PTR {
    // Numbering goes on from AfxSig_FirstWindow, so a value inserted here shifts those after it,
    // and everything that uses them must be rebuilt together. The value tells the dispatcher how
    // to unpack wParam and lParam and which function type to call.
    AfxSig_is = AfxSig_FirstWindow, // int (LPCREATESTRUCT)       WM_CREATE, WM_NCCREATE
    AfxSig_v_v,                     // void ()
    // Width and height are the low and high words of lParam: 0x00C80140 gives 320 by 200.
    AfxSig_v_u_ii,                  // void (UINT, int, int)      WM_SIZE
    AfxSig_v_ii,                    // void (int, int)            WM_MOVE
    AfxSig_v_up,                    // void (UINT_PTR)            WM_TIMER
    AfxSig_v_W,                     // void (CWnd*) from wParam   WM_SETFOCUS, WM_KILLFOCUS
    AfxSig_v_bu,                    // void (BOOL, UINT)          WM_SHOWWINDOW
    // The point's coordinates are signed words. With the mouse captured they can be negative:
    // 0xFFF6 is -10, not 65526.
    AfxSig_v_u_pt,                  // void (UINT, CPoint)        mouse
    // After the key come the two halves of lParam: 0x001E0001 gives a repeat count of 1 and flags
    // 0x001E.
    AfxSig_v_uuu,                   // void (UINT, UINT, UINT)    keys
    AfxSig_b_D,                     // BOOL (CDC*)                WM_ERASEBKGND
    // lParam is null when the message comes from the window's own scroll bar rather than a
    // control, so handlers must expect a null CScrollBar pointer. The position is a 16-bit word;
    // larger ranges need GetScrollInfo.
    AfxSig_v_u_u_Scroll,            // void (UINT, UINT, CScrollBar*)  WM_HSCROLL, WM_VSCROLL
    AfxSig_b_W_u_u,                 // BOOL (CWnd*, UINT, UINT)   WM_SETCURSOR
    // The short is the signed high word of wParam, so 0xFF880000 is -120, one notch toward the
    // user. The point is in screen coordinates, unlike that of the button messages.
    AfxSig_b_u_s_pt,                // BOOL (UINT, short, CPoint) WM_MOUSEWHEEL
    AfxSig_v_u_s_pt,                // void (UINT, short, CPoint) WM_MOUSEHWHEEL
    // A menu asked for from the keyboard arrives with the point (-1, -1), so the handler has to
    // choose a position itself.
    AfxSig_v_W_pt,                  // void (CWnd*, CPoint)       WM_CONTEXTMENU
    AfxSig_h_D_W_u,                 // HBRUSH (CDC*, CWnd*, UINT) WM_CTLCOLOR
    AfxSig_v_i_DRAW,                // void (int, LPDRAWITEMSTRUCT)
    AfxSig_v_i_MEASURE,             // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_v_i_DELETE,              // void (int, LPDELETEITEMSTRUCT)
    AfxSig_i_i_COMPARE,             // int (int, LPCOMPAREITEMSTRUCT)
    // The answer is -1 for the default action, -2 when the handler has done everything, or an item
    // index of 0 or more on which the default action is to be done.
    AfxSig_i_u_W_u,                 // int (UINT, CListBox*, UINT)  WM_CHARTOITEM, WM_VKEYTOITEM
    AfxSig_v_u_sz,                  // void (UINT, LPCTSTR)       WM_SETTINGCHANGE
    AfxSig_i_W_u_u,                 // int (CWnd*, UINT, UINT)    WM_MOUSEACTIVATE
    AfxSig_v_POS,                   // void (WINDOWPOS*)
    AfxSig_l_pt,                    // LRESULT (CPoint)           WM_NCHITTEST
    // The argument order is not the message's: the state and the minimized flag are the low and
    // high words of wParam, while the window between them comes from lParam.
    AfxSig_v_u_W_b,                 // void (UINT, CWnd*, BOOL)   WM_ACTIVATE
    AfxSig_v_b_dw,                  // void (BOOL, DWORD)         WM_ACTIVATEAPP
    AfxSig_b_b,                     // BOOL (BOOL)                WM_NCACTIVATE
    AfxSig_v_u_l,                   // void (UINT, LPARAM)        WM_SYSCOMMAND, WM_PARENTNOTIFY
    AfxSig_v_u_pr,                  // void (UINT, LPRECT)        WM_SIZING
    AfxSig_v_MMI,                   // void (MINMAXINFO*)
    AfxSig_b_v,                     // BOOL ()                    WM_QUERYNEWPALETTE
    AfxSig_u_v,                     // UINT ()                    WM_GETDLGCODE
    AfxSig_v_b,                     // void (BOOL)                menu loops, WM_ENABLE, WM_ENDSESSION
    AfxSig_h_v,                     // HCURSOR ()                 WM_QUERYDRAGICON
    AfxSig_v_M,                     // void (CMenu*)              WM_INITMENU
    AfxSig_v_u_u_hM,                // void (UINT, UINT, HMENU)   WM_MENUSELECT
    // The result packs an action in the high word and an item position in the low word:
    // MNC_EXECUTE (2) for item 3 is 0x00020003.
    AfxSig_l_u_u_M,                 // LRESULT (UINT, UINT, CMenu*)  WM_MENUCHAR
    AfxSig_b_HELPINFO,              // BOOL (HELPINFO*)
    AfxSig_v_u_W,                   // void (UINT, CWnd*)         WM_ENTERIDLE
    // The handler type equals that of AfxSig_v_W, but the window handle is in lParam here. Using
    // the other value would compile and pass the wrong window.
    AfxSig_v_W_l,                   // void (CWnd*) from lParam   WM_CAPTURECHANGED
    AfxSig_v_uu,                    // void (UINT, UINT)          WM_INPUTLANGCHANGE(REQUEST)
    // reflected to the control
    AfxSig_h_D_u,                   // HBRUSH (CDC*, UINT)        =WM_CTLCOLOR
    AfxSig_v_DRAW,                  // void (LPDRAWITEMSTRUCT)    =WM_DRAWITEM
    AfxSig_v_MEASURE,               // void (LPMEASUREITEMSTRUCT) =WM_MEASUREITEM
    AfxSig_v_DELETE,                // void (LPDELETEITEMSTRUCT)  =WM_DELETEITEM
    AfxSig_i_COMPARE,               // int (LPCOMPAREITEMSTRUCT)  =WM_COMPAREITEM
    // The list box argument of AfxSig_i_u_W_u is dropped, because the handler already runs on that
    // control.
    AfxSig_i_u_u,                   // int (UINT, UINT)           =WM_CHARTOITEM, =WM_VKEYTOITEM
    // Same handler type as AfxSig_v_uu, yet a value of its own: scroll messages pack both numbers
    // into wParam, while the input language messages use wParam and lParam.
    AfxSig_v_u_u,                   // void (UINT, UINT)          =WM_HSCROLL, =WM_VSCROLL
    AfxSig_v_u_lp,                  // void (UINT, LPARAM)        =WM_PARENTNOTIFY
};

// The three zeros are the notification code and the ID range, which window messages do not use.
// The static_cast is the type check: a handler with other parameters, such as OnTimer(UINT) in a
// 64-bit build, fails to compile instead of being called wrongly. It also picks the right
// overload. ThisClass must be defined where the entry stands.
#define QV_ON_WM_(msg, sig, type, fn) {msg, 0, 0, 0, sig, AfxMsgFnCast(static_cast<type>(&ThisClass::fn))},
#define ON_WM_CREATE() QV_ON_WM_(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
// Shares AfxSig_is because BOOL is an int, but the answers mean opposite things: OnNcCreate
// returns FALSE to stop creation, while OnCreate returns 0 to go on and -1 to stop.
#define ON_WM_NCCREATE() QV_ON_WM_(WM_NCCREATE, AfxSig_is, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() QV_ON_WM_(WM_DESTROY, AfxSig_v_v, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() QV_ON_WM_(WM_NCDESTROY, AfxSig_v_v, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_SIZE() QV_ON_WM_(WM_SIZE, AfxSig_v_u_ii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() QV_ON_WM_(WM_MOVE, AfxSig_v_ii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_PAINT() QV_ON_WM_(WM_PAINT, AfxSig_v_v, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() QV_ON_WM_(WM_NCPAINT, AfxSig_v_v, void (CWnd::*)(), OnNcPaint)
#define ON_WM_TIMER() QV_ON_WM_(WM_TIMER, AfxSig_v_up, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_CLOSE() QV_ON_WM_(WM_CLOSE, AfxSig_v_v, void (CWnd::*)(), OnClose)
#define ON_WM_SETFOCUS() QV_ON_WM_(WM_SETFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() QV_ON_WM_(WM_KILLFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_SHOWWINDOW() QV_ON_WM_(WM_SHOWWINDOW, AfxSig_v_bu, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_LBUTTONDOWN() QV_ON_WM_(WM_LBUTTONDOWN, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() QV_ON_WM_(WM_LBUTTONUP, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QV_ON_WM_(WM_LBUTTONDBLCLK, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QV_ON_WM_(WM_RBUTTONDOWN, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() QV_ON_WM_(WM_RBUTTONUP, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() QV_ON_WM_(WM_RBUTTONDBLCLK, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() QV_ON_WM_(WM_MBUTTONDOWN, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() QV_ON_WM_(WM_MBUTTONUP, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() QV_ON_WM_(WM_MBUTTONDBLCLK, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() QV_ON_WM_(WM_MOUSEMOVE, AfxSig_v_u_pt, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL() QV_ON_WM_(WM_MOUSEWHEEL, AfxSig_b_u_s_pt, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSEHWHEEL() QV_ON_WM_(WM_MOUSEHWHEEL, AfxSig_v_u_s_pt, void (CWnd::*)(UINT, short, CPoint), OnMouseHWheel)
// Windows sends this after a TrackMouseEvent request, and one request yields one message, so
// tracking has to be asked for again when the mouse returns.
#define ON_WM_MOUSELEAVE() QV_ON_WM_(WM_MOUSELEAVE, AfxSig_v_v, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEACTIVATE() QV_ON_WM_(WM_MOUSEACTIVATE, AfxSig_i_W_u_u, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_SETCURSOR() QV_ON_WM_(WM_SETCURSOR, AfxSig_b_W_u_u, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_NCHITTEST() QV_ON_WM_(WM_NCHITTEST, AfxSig_l_pt, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_CONTEXTMENU() QV_ON_WM_(WM_CONTEXTMENU, AfxSig_v_W_pt, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_CAPTURECHANGED() QV_ON_WM_(WM_CAPTURECHANGED, AfxSig_v_W_l, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_KEYDOWN() QV_ON_WM_(WM_KEYDOWN, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() QV_ON_WM_(WM_KEYUP, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() QV_ON_WM_(WM_CHAR, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnChar)
// The character is a UTF-32 code point and may exceed 0xFFFF: 0x1F600 needs two UTF-16 units when
// stored.
#define ON_WM_UNICHAR() QV_ON_WM_(WM_UNICHAR, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnUniChar)
#define ON_WM_SYSKEYDOWN() QV_ON_WM_(WM_SYSKEYDOWN, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() QV_ON_WM_(WM_SYSKEYUP, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() QV_ON_WM_(WM_SYSCHAR, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_GETDLGCODE() QV_ON_WM_(WM_GETDLGCODE, AfxSig_u_v, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_ERASEBKGND() QV_ON_WM_(WM_ERASEBKGND, AfxSig_b_D, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_HSCROLL() QV_ON_WM_(WM_HSCROLL, AfxSig_v_u_u_Scroll, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() QV_ON_WM_(WM_VSCROLL, AfxSig_v_u_u_Scroll, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_CTLCOLOR() QV_ON_WM_(WM_CTLCOLOR, AfxSig_h_D_W_u, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() QV_ON_WM_(WM_DRAWITEM, AfxSig_v_i_DRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() QV_ON_WM_(WM_MEASUREITEM, AfxSig_v_i_MEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_DELETEITEM() QV_ON_WM_(WM_DELETEITEM, AfxSig_v_i_DELETE, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_COMPAREITEM() QV_ON_WM_(WM_COMPAREITEM, AfxSig_i_i_COMPARE, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_CHARTOITEM() QV_ON_WM_(WM_CHARTOITEM, AfxSig_i_u_W_u, int (CWnd::*)(UINT, CListBox*, UINT), OnCharToItem)
#define ON_WM_VKEYTOITEM() QV_ON_WM_(WM_VKEYTOITEM, AfxSig_i_u_W_u, int (CWnd::*)(UINT, CListBox*, UINT), OnVKeyToItem)
#define ON_WM_PARENTNOTIFY() QV_ON_WM_(WM_PARENTNOTIFY, AfxSig_v_u_l, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
// The string may be null, since the system does not name a section for every change.
#define ON_WM_SETTINGCHANGE() QV_ON_WM_(WM_SETTINGCHANGE, AfxSig_v_u_sz, void (CWnd::*)(UINT, LPCTSTR), OnSettingChange)
#define ON_WM_SYSCOLORCHANGE() QV_ON_WM_(WM_SYSCOLORCHANGE, AfxSig_v_v, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_WINDOWPOSCHANGING() QV_ON_WM_(WM_WINDOWPOSCHANGING, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// The default handling of this message is what sends WM_SIZE and WM_MOVE, so a handler that skips
// it also silences OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED() QV_ON_WM_(WM_WINDOWPOSCHANGED, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_ACTIVATE() QV_ON_WM_(WM_ACTIVATE, AfxSig_v_u_W_b, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() QV_ON_WM_(WM_ACTIVATEAPP, AfxSig_v_b_dw, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_NCACTIVATE() QV_ON_WM_(WM_NCACTIVATE, AfxSig_b_b, BOOL (CWnd::*)(BOOL), OnNcActivate)
// The system uses the low four bits of the command, so mask before comparing: 0xF012 & 0xFFF0 =
// 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() QV_ON_WM_(WM_SYSCOMMAND, AfxSig_v_u_l, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_SIZING() QV_ON_WM_(WM_SIZING, AfxSig_v_u_pr, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_GETMINMAXINFO() QV_ON_WM_(WM_GETMINMAXINFO, AfxSig_v_MMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_QUERYNEWPALETTE() QV_ON_WM_(WM_QUERYNEWPALETTE, AfxSig_b_v, BOOL (CWnd::*)(), OnQueryNewPalette)
// The window passed is the one that changed the palette. A handler that realizes its own palette
// must first check that this is not itself, or it sets off the message again.
#define ON_WM_PALETTECHANGED() QV_ON_WM_(WM_PALETTECHANGED, AfxSig_v_W, void (CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_ENTERMENULOOP() QV_ON_WM_(WM_ENTERMENULOOP, AfxSig_v_b, void (CWnd::*)(BOOL), OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() QV_ON_WM_(WM_EXITMENULOOP, AfxSig_v_b, void (CWnd::*)(BOOL), OnExitMenuLoop)
#define ON_WM_CANCELMODE() QV_ON_WM_(WM_CANCELMODE, AfxSig_v_v, void (CWnd::*)(), OnCancelMode)
#define ON_WM_QUERYDRAGICON() QV_ON_WM_(WM_QUERYDRAGICON, AfxSig_h_v, HCURSOR (CWnd::*)(), OnQueryDragIcon)
#define ON_WM_INITMENU() QV_ON_WM_(WM_INITMENU, AfxSig_v_M, void (CWnd::*)(CMenu*), OnInitMenu)
#define ON_WM_MENUSELECT() QV_ON_WM_(WM_MENUSELECT, AfxSig_v_u_u_hM, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_MENUCHAR() QV_ON_WM_(WM_MENUCHAR, AfxSig_l_u_u_M, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
// The message is WM_HELP; the entry takes its name from the handler and its structure.
#define ON_WM_HELPINFO() QV_ON_WM_(WM_HELP, AfxSig_b_HELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
#define ON_WM_ENABLE() QV_ON_WM_(WM_ENABLE, AfxSig_v_b, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_ENTERIDLE() QV_ON_WM_(WM_ENTERIDLE, AfxSig_v_u_W, void (CWnd::*)(UINT, CWnd*), OnEnterIdle)
#define ON_WM_ENDSESSION() QV_ON_WM_(WM_ENDSESSION, AfxSig_v_b, void (CWnd::*)(BOOL), OnEndSession)
#define ON_WM_INPUTLANGCHANGE() QV_ON_WM_(WM_INPUTLANGCHANGE, AfxSig_v_uu, void (CWnd::*)(UINT, UINT), OnInputLangChange)
// The change is accepted by the default handling, so a handler that does not pass the request on
// refuses it.
#define ON_WM_INPUTLANGCHANGEREQUEST()                                                         \
    QV_ON_WM_(WM_INPUTLANGCHANGEREQUEST, AfxSig_v_uu, void (CWnd::*)(UINT, UINT), OnInputLangChangeRequest)

// Reflected to the control that caused them (its parent received the original). A reflected
// CtlColor answering a null brush lets the parent's OnCtlColor run as well.
#define ON_WM_CTLCOLOR_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_CTLCOLOR, AfxSig_h_D_u, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
// Adding WM_REFLECT_BASE keeps a reflected message apart from the same message sent to the control
// as a parent. The handler names also lack the "On", so one class can have both OnDrawItem and
// DrawItem.
#define ON_WM_DRAWITEM_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_DRAWITEM, AfxSig_v_DRAW, void (CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                            \
    QV_ON_WM_(WM_REFLECT_BASE + WM_MEASUREITEM, AfxSig_v_MEASURE, void (CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_DELETEITEM_REFLECT()                                                             \
    QV_ON_WM_(WM_REFLECT_BASE + WM_DELETEITEM, AfxSig_v_DELETE, void (CWnd::*)(LPDELETEITEMSTRUCT), DeleteItem)
// A negative answer puts item 1 before item 2, 0 makes them equal and a positive one puts it
// after; a sorted list depends on the answers being consistent.
#define ON_WM_COMPAREITEM_REFLECT()                                                            \
    QV_ON_WM_(WM_REFLECT_BASE + WM_COMPAREITEM, AfxSig_i_COMPARE, int (CWnd::*)(LPCOMPAREITEMSTRUCT), CompareItem)
#define ON_WM_CHARTOITEM_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_CHARTOITEM, AfxSig_i_u_u, int (CWnd::*)(UINT, UINT), CharToItem)
#define ON_WM_VKEYTOITEM_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_VKEYTOITEM, AfxSig_i_u_u, int (CWnd::*)(UINT, UINT), VKeyToItem)
#define ON_WM_HSCROLL_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_v_u_u, void (CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() QV_ON_WM_(WM_REFLECT_BASE + WM_VSCROLL, AfxSig_v_u_u, void (CWnd::*)(UINT, UINT), VScroll)
// Uses AfxSig_v_u_lp, not the AfxSig_v_u_l of the direct entry, though both handlers take (UINT,
// LPARAM); keep each value with its own entry.
#define ON_WM_PARENTNOTIFY_REFLECT()                                                           \
    QV_ON_WM_(WM_REFLECT_BASE + WM_PARENTNOTIFY, AfxSig_v_u_lp, void (CWnd::*)(UINT, LPARAM), ParentNotify)
