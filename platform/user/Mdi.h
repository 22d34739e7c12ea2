// The multiple-document interface: the system class "MDICLIENT" that holds a frame's document
// windows (created and managed through the WM_MDI* messages) and the default procedures of
// MDI frames and MDI children.
#pragma once

#include "platform/user/UserTypes.h"

// The CREATESTRUCT::lpCreateParams of an MDICLIENT window.
typedef struct tagCLIENTCREATESTRUCT {
    HANDLE hWindowMenu; // the "Window" popup that lists the children; may be null
    UINT idFirstChild;  // command id of the first child in that list
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

// WM_MDICREATE's lParam. A child receives it as its CREATESTRUCT::lpCreateParams.
typedef struct tagMDICREATESTRUCTW {
    LPCWSTR szClass;
    LPCWSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
} MDICREATESTRUCTW, *LPMDICREATESTRUCTW;
typedef MDICREATESTRUCTW MDICREATESTRUCT;
typedef LPMDICREATESTRUCTW LPMDICREATESTRUCT;

#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDITILE_ZORDER 0x0004

// The frame's default procedure: child-list commands activate the child, the focus goes to the
// client, the client fills the frame's client area on WM_SIZE; the rest is DefWindowProcW's.
LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
// A child's default procedure: WM_CHILDACTIVATE and WM_SETFOCUS activate it, WM_CLOSE
// destroys it through the client, WM_SYSCOMMAND maximises, restores or moves to the next child.
LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 (Ctrl+Shift+F6) activates the next (previous) one.
// FALSE when the key is none of them or there is no active child.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
#define DefFrameProc DefFrameProcW
#define DefMDIChildProc DefMDIChildProcW
