// Numbers of the command-bar toolkit: control types and styles, bar positions, paint themes,
// the messages it sends to the frame that hosts it and the records they carry.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/user/UserTypes.h"
#include "support/qvtool/Forward.h"

class CMenu;

enum XTPControlType : int {
    xtpControlError = 0,
    xtpControlButton = 1,
    xtpControlPopup = 2,
    xtpControlButtonPopup = 3,
    xtpControlSplitButtonPopup = 4,
    xtpControlComboBox = 5,
    xtpControlEdit = 6,
    xtpControlCustom = 7,
    xtpControlLabel = 8,
    xtpControlCheckBox = 9,
    xtpControlGallery = 10,
};

enum XTPButtonStyle : int {
    xtpButtonAutomatic = 0,
    xtpButtonCaption = 1,
    xtpButtonIcon = 2,
    xtpButtonIconAndCaption = 3,
    xtpButtonIconAndCaptionBelow = 4,
    xtpButtonCaptionAndDescription = 5,
};

enum XTPBarPosition : int {
    xtpBarTop = 0,
    xtpBarBottom = 1,
    xtpBarLeft = 2,
    xtpBarRight = 3,
    xtpBarFloating = 4,
    xtpBarPopup = 5,
    xtpBarNone = 7,
};

enum XTPBarType : int { xtpBarTypeNormal = 0, xtpBarTypeMenuBar = 1, xtpBarTypePopup = 2, xtpBarTypeRibbon = 3 };

enum XTPPaintTheme : int {
    xtpThemeOffice2000 = 0,
    xtpThemeOfficeXP = 1,
    xtpThemeOffice2003 = 2,
    xtpThemeNativeWinXP = 3,
    xtpThemeWhidbey = 4,
    xtpThemeOffice2007 = 5,
    xtpThemeRibbon = 6,
    xtpThemeVisualStudio2008 = 7,
    xtpThemeCustom = 8,
};

// CXTPControl::SetFlags.
enum XTPControlFlags : int {
    xtpFlagRightAlign = 1,
    xtpFlagSkipFocus = 2,
    xtpFlagLeftPopup = 4,
    xtpFlagManualUpdate = 8,
    xtpFlagNoMovable = 16,
    xtpFlagControlStretched = 32,
    xtpFlagShowPopupBarTip = 64,
    xtpFlagWrapRow = 128,
};

// CXTPControl::SetHideFlags: a control with any hide flag is not shown.
enum XTPControlHideFlags : int {
    xtpNoHide = 0,
    xtpHideGeneric = 1,
    xtpHideWrap = 2,
    xtpHideDocTemplate = 4,
    xtpHideScroll = 8,
    xtpHideCustomize = 16,
    xtpHideRibbonTab = 32,
    xtpHideExpand = 64,
};

// CXTPCommandBar::SetFlags.
enum XTPToolBarFlags : int {
    xtpFlagAlignTop = 0x0001,
    xtpFlagAlignBottom = 0x0002,
    xtpFlagAlignLeft = 0x0004,
    xtpFlagAlignRight = 0x0008,
    xtpFlagAlignAny = 0x000F,
    xtpFlagFloating = 0x0010,
    xtpFlagHideWrap = 0x0020,
    xtpFlagStretched = 0x0040,
};

// Docking pane directions.
enum XTPDockingPaneDirection : int { xtpPaneDockLeft = 0, xtpPaneDockRight = 1, xtpPaneDockTop = 2, xtpPaneDockBottom = 3 };

// CXTPCommandBarsOptions::ShowKeyboardCues.
enum XTPKeyboardCuesShow : int { xtpKeyboardCuesShowAlways = 0, xtpKeyboardCuesShowNever = 1, xtpKeyboardCuesShowWindowsDefault = 2 };

// Messages the toolkit sends to the frame that hosts the command bars.
// wParam 0, lParam the CXTPPopupBar about to be shown.
#define WM_XTP_INITCOMMANDSPOPUP 10331
// lParam an XTP_COMMANDBARS_CREATECONTROL; nonzero when the frame filled it in.
#define WM_XTP_CREATECONTROL 10334
// lParam an XTP_COMMANDBARS_CREATEBAR; nonzero when the frame made the bar.
#define WM_XTP_CREATECOMMANDBAR 10337
// wParam a code (XTP_DPN_*), lParam its record.
#define XTPWM_DOCKINGPANE_NOTIFY 10925
#define XTP_DPN_SHOWWINDOW 1
#define XTP_DPN_CLOSEPANE 3
#define XTP_DPN_RCLICK 5
// wParam XTP_TPN_CLICK, lParam the clicked CXTPTaskPanelGroupItem.
#define XTPWM_TASKPANEL_NOTIFY 10220
#define XTP_TPN_CLICK 1

// Notification codes (WM_NOTIFY) that controls send through the frame's command route; the
// header is an NMXTPCONTROL for execute and the spin buttons.
#define CBN_XTP_EXECUTE 100
#define XTP_FN_SPINUP 4104
#define XTP_FN_SPINDOWN 4105
// A value set by a control (XTP_FN_SETVALUE) or asked of its owner (XTP_FN_GETVALUE): the
// address of the value stands where the notification header would; the answer is the result.
#define XTP_FN_SETVALUE 1425
#define XTP_FN_GETVALUE 1426

// Command ids the toolkit uses.
#define XTP_ID_CUSTOMIZE 9260
// The headless stand-in's entry that expands a popup holding commands hidden until used.
#define XTP_ID_POPUPBAR_EXPAND 9154
// A pop-up's gallery items without a command id of their own take this id plus their index
// in its menu (past every command's 16-bit id).
#define XTP_ID_POPUPBAR_ITEM_FIRST 0x10000u
#define XTP_ID_RIBBONCONTROLTAB 9604
#define XTP_ID_RIBBONCUSTOMIZE 9607
#define XTP_IDS_AUTOMATIC 9948
#define XTP_ID_CUSTOMIZE_THEME 2035
#define XTP_ID_CUSTOMIZE_STYLE 2045
#define XTP_ID_CUSTOMIZE_SKIN 2046

typedef struct tagNMXTPCONTROL {
    NMHDR hdr;
    CXTPControl* pControl;
} NMXTPCONTROL, *LPNMXTPCONTROL;

// XTP_FN_SPINUP / XTP_FN_SPINDOWN: the signed step count.
typedef struct tagNMXTPUPDOWN {
    NMHDR hdr;
    CXTPControl* pControl;
    int iDelta;
} NMXTPUPDOWN;

// The ribbon's tab change (TCN_SELCHANGE from XTP_ID_RIBBONCONTROLTAB).
typedef struct tagNMXTPTABCHANGE {
    NMHDR hdr;
    CXTPRibbonTab* pTab;
} NMXTPTABCHANGE;

// The frame answers a control for a command id of a bar being loaded: either pControl, or a
// type (and button style) for the toolkit to make.
struct XTP_COMMANDBARS_CREATECONTROL {
    CXTPControl* pControl = nullptr;
    BOOL bToolBar = FALSE;          // loaded from a tool-bar resource (else from a menu)
    CMenu* pMenu = nullptr;         // the menu being loaded, when one is
    int nIndex = 0;                 // the item's position
    CString strCaption;             // the menu item's text
    XTPControlType controlType = xtpControlButton;
    int nID = 0;
    XTPButtonStyle buttonStyle = xtpButtonAutomatic;
    CXTPCommandBar* pCommandBar = nullptr; // the bar being loaded
};

// The frame answers a bar (pCommandBar) for a popup or tool bar the toolkit is about to make.
struct XTP_COMMANDBARS_CREATEBAR {
    CXTPCommandBar* pCommandBar = nullptr;
    UINT nID = 0;
    BOOL bPopup = FALSE;
    BOOL bExpandBar = FALSE;
    LPCTSTR lpcstrCaption = nullptr;
    BOOL bTearOffBar = FALSE;
};

// XTP_DPN_RCLICK: where the pane was clicked (screen) and the rectangle a menu keeps clear.
struct XTP_DOCKINGPANE_CLICK {
    CXTPDockingPane* pPane = nullptr;
    CPoint pt;
    CRect rcExclude;
};

// The colour index (XPCOLOR_*) of CXTPPaintManager::GetXtremeColor and CXTPColorManager.
#define XPCOLOR_BASE 0
#define XPCOLOR_TOOLBAR_FACE 1
#define XPCOLOR_HIGHLIGHT 2
#define XPCOLOR_HIGHLIGHT_BORDER 3
#define XPCOLOR_HIGHLIGHT_PUSHED 4
#define XPCOLOR_ICONSHADDOW 5
#define XPCOLOR_GRAYTEXT 6
#define XPCOLOR_HIGHLIGHT_CHECKED 7
#define XPCOLOR_HIGHLIGHT_CHECKED_BORDER 8
#define XPCOLOR_TOOLBAR_GRIPPER 9
#define XPCOLOR_SEPARATOR 10
#define XPCOLOR_DISABLED 11
#define XPCOLOR_MENUBAR_FACE 12
#define XPCOLOR_MENUBAR_EXPANDED 13
#define XPCOLOR_MENUBAR_BORDER 14
#define XPCOLOR_HEADER_LIGHT 15 // a sheet header's gradient starts here and ends in XPCOLOR_MENUBAR_FACE
#define XPCOLOR_HIGHLIGHT_TEXT 16
#define XPCOLOR_TOOLBAR_TEXT 17
#define XPCOLOR_PUSHED_TEXT 18
#define XPCOLOR_TAB_INACTIVE_BACK 19
#define XPCOLOR_TAB_INACTIVE_TEXT 20
#define XPCOLOR_HIGHLIGHT_PUSHED_BORDER 21
#define XPCOLOR_3DFACE 22
#define XPCOLOR_3DSHADOW 23
#define XPCOLOR_EDITCTRLBORDER 24
#define XPCOLOR_FRAME 25
#define XPCOLOR_SPLITTER_FACE 26
#define XPCOLOR_LABEL 27
#define XPCOLOR_STATICFRAME 28
// The sheet headers' roles (with XPCOLOR_HEADER_LIGHT and XPCOLOR_MENUBAR_FACE); the same in
// every theme, so that a sheet looks alike under each.
#define XPCOLOR_HEADER_CORNER 30
#define XPCOLOR_SELECTION_FACE 31
#define XPCOLOR_SELECTION_BORDER 36
#define XPCOLOR_HEADER_EDGE 39
#define XPCOLOR_HEADER_FACE 41
// The arrow of a disabled scroll button (the sheet tab strip's): greyed, as disabled text is.
#define XPCOLOR_DISABLED_ARROW 35
#define XPCOLOR_LAST 60
