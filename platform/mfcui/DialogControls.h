// The standard control classes a dialog template names ("Button", "Edit", "Static", "ListBox",
// "ComboBox"): window text, a button's check state, an edit's field (EditControl), and a list
// of strings with item data and a selection (ListBoxControl, ComboBoxControl). Each paints its
// face as the system does (in the parent's WM_CTLCOLORxxx colours and its WM_SETFONT font);
// owner-drawn buttons (BS_OWNERDRAW), combo boxes (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE;
// the selection field) and the items of owner-drawn list boxes are drawn by their parent through
// WM_DRAWITEM. A group box lies under its siblings (WS_EX_TRANSPARENT). Edits, list boxes and
// combo boxes take the focus on a click and the keys a user gives them (see their files in
// internal/). A drop-down combo's window is as high as its field; the height it is given is its
// list's, which drops as a pop-up window of its own (class "ComboLBox") over every window, from
// its button (a drop-down list's whole field), F4, Alt+Up/Down or CB_SHOWDROPDOWN; a click or
// Enter chooses (CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE if it changed), Escape, a click
// elsewhere or the focus leaving closes it (CBN_SELENDCANCEL, CBN_CLOSEUP); the keys and the
// wheel move in it, and its scroll bar shows when its items do not all fit. An editable combo
// (CBS_SIMPLE, CBS_DROPDOWN) edits in its own window. A combo without CBS_HASSTRINGS keeps the
// lParam of CB_ADDSTRING/CB_INSERTSTRING as its item's data. Buttons are pressed with the left
// mouse button (captured) and click when it is released over them. Radio, owner-drawn and
// BS_NOTIFY buttons report a double click (BN_DOUBLECLICKED); SS_NOTIFY statics report clicks
// and double clicks (STN_CLICKED, STN_DBLCLK).
#pragma once

#include "platform/user/WinUser.h"

#include <string_view>

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BM_SETSTYLE 0x00F4 // wParam the style, lParam whether to repaint
#define BST_INDETERMINATE 0x0002
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

// The dialog manager: the default push button's id (DM_GETDEFID answers MAKELRESULT(id,
// DC_HASDEFID)), and the focus moved to the next (wParam 0), the previous (1) or a given
// control (wParam the window, lParam nonzero) as Tab moves it.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028
#define STN_CLICKED 0
#define STN_DBLCLK 1

#define BS_TYPEMASK 0x0000000FL
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_OWNERDRAW 0x0000000BL
#define BS_FLAT 0x00008000L
#define BS_NOTIFY 0x00004000L

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_GRAYFRAME 0x00000008L
#define SS_NOTIFY 0x00000100L
// Picture statics: SS_ICON and SS_BITMAP load the image their text names (as a resource of the
// creating module, else where AfxFindResourceHandle finds it) and take it from STM_SETIMAGE
// (STM_SETICON) of their own kind only, answering the previous one; the images stay the
// caller's. The control takes the picture's size unless SS_CENTERIMAGE (the picture centred),
// SS_REALSIZECONTROL (stretched to the control) or SS_REALSIZEIMAGE (kept in its size, clipped)
// says otherwise. SS_ENHMETAFILE plays its metafile into the whole control.
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ENHMETAFILE 0x0000000FL
#define SS_TYPEMASK 0x0000001FL
#define SS_REALSIZECONTROL 0x00000040L
#define SS_REALSIZEIMAGE 0x00000800L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#ifndef IMAGE_ENHMETAFILE
#define IMAGE_ENHMETAFILE 3
#endif
// Scroll bar control styles ("ScrollBar").
#ifndef SBS_HORZ
#define SBS_HORZ 0x0000L
#endif
#ifndef SBS_VERT
#define SBS_VERT 0x0001L
#endif
#define SS_CENTERIMAGE 0x00000200L

#define CB_ERR (-1)
#define CB_DELETESTRING 0x0144
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SHOWDROPDOWN 0x014F
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_SETMINVISIBLE 0x1701 // the rows the dropped list shows at least (FALSE for 0 or fewer)
#define CB_GETMINVISIBLE 0x1702
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#define CBN_CLOSEUP 8

#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LB_SETTOPINDEX 0x0197
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
// Selection states and the caret item, for any list box (what a user's clicks and keys do to
// them: platform/mfcui/internal/ListBoxControl.h).
#define LB_SETSEL 0x0185
#define LB_GETSEL 0x0187
#define LB_GETSELCOUNT 0x0190
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_ITEMFROMPOINT 0x01A9
#define LB_GETITEMRECT 0x0198
#define LB_SETITEMHEIGHT 0x01A0

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_EMPTYUNDOBUFFER 0x00CD
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBS_NOTIFY 0x0001L

// Registers the classes once per process; FALSE when registration failed.
BOOL AfxRegisterControlClasses();

// Sets a control the way a user would have, with the notifications a user's change sends: an
// edit or static takes the text, a check box "1"/"0", a radio button "1" (its group's others
// clear), a list or combo box the item whose text equals `value`, else the item at that decimal
// index (a multiple-selection list box as a click on it); an editable combo box (CBS_SIMPLE, CBS_DROPDOWN) takes other text as typed. The common controls (platform/mfcui/CommCtrl.h): a trackbar, up-down or progress bar
// takes a decimal position (clamped into its range), a tab the caption or index, a list view or
// tree view the item text (a list view also an index). FALSE for a window that is not one of
// these controls or a value it cannot take.
BOOL AfxSetControlValueForTesting(HWND hWnd, std::u16string_view value);

// A button's click in a message map.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
