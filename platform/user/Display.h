// The one headless display (1920x1080 at 96 dpi), its system parameters, and the keyboard
// layout (US English unless a test activates another).
#pragma once

#include "platform/user/UserTypes.h"


#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(const RECT* lprc, DWORD dwFlags);
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
#define GetMonitorInfo GetMonitorInfoW
// Simulated monitors (the first is primary) in place of the one screen; a count of 0 goes
// back to it. GetSystemMetrics(SM_CMONITORS) counts them.
void DisplaySetMonitorsForTesting(const RECT* monitors, int count);
int DisplayMonitorCount();

#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011
#define SPI_SETICONS 0x0058
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETWHEELSCROLLCHARS 0x006C
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETKEYBOARDSPEED 0x000A
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETFONTSMOOTHING 0x004A
#define SPI_GETHIGHCONTRAST 0x0042
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
#define WHEEL_PAGESCROLL UINT_MAX

// Answers the parameters above (UINT or BOOL through pvParam, a RECT for the work area, which
// SPI_SETWORKAREA sets from a RECT, null for the whole screen again);
// settings are kept for the process only. FALSE with ERROR_INVALID_PARAMETER for others.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#define SystemParametersInfo SystemParametersInfoW

HKL GetKeyboardLayout(DWORD idThread); // low word: the language id (0x0409 by default)
// Makes the layout current (HKL_NEXT/HKL_PREV: no other is installed) and returns the last.
// A change of layout sends WM_INPUTLANGCHANGE (its character set, the layout) to the focus window.
HKL ActivateKeyboardLayout(HKL hkl, UINT Flags);
#define HKL_PREV 0
#define HKL_NEXT 1
#define KLF_ACTIVATE 0x00000001
#define KLF_REORDER 0x00000008
#define KLF_SETFORPROCESS 0x00000100

// TRUE when windows show on an X display: DISPLAY names one and it answers within a few seconds
// (asked once, the connection then stays open; one that does not answer is passed over, saying
// so on standard error). Headless programs, which show nothing, ask it to decide whether
// to keep running for a user.
BOOL UserDisplayAvailable();
// The process stays off the display: no connection is ever opened and windows stay headless (a
// print needs no window). Nothing once the connection is open.
void UserDisplayKeepHeadless();
// TRUE when the window's top-level window shows on the X display (it has an X window): a
// modal loop then waits for the user rather than answering itself.
BOOL UserWindowOnDisplay(HWND hwnd);

// Waits for the handles (as WaitForMultipleObjects) or, unless the mask is 0, for messages
// of the kinds in dwWakeMask in the calling thread's queue: WAIT_OBJECT_0 + nCount then.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);
