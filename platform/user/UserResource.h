// Accelerator tables, bitmaps, icons and images loaded from a module's compiled resources.
// Cursors loaded from resources carry no pixels: a handle stands for the resource it was loaded
// from. Icons loaded from resources, icons made from bitmaps (CreateIconIndirect) and the system
// icons (IDI_*, pictures of our own) hold their pixels and draw.
#pragma once

#include "platform/user/UserTypes.h"

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// Null with ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_INVALID_DATA for a damaged table.
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A WM_KEYDOWN/WM_SYSKEYDOWN (virtual keys) or WM_CHAR (characters) matching an entry, with
// the modifiers as GetKeyState reports them, sends WM_COMMAND (HIWORD 1) to hWnd: TRUE.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
#define LoadAccelerators LoadAcceleratorsW
#define CreateAcceleratorTable CreateAcceleratorTableW
#define CopyAcceleratorTable CopyAcceleratorTableW
#define TranslateAccelerator TranslateAcceleratorW

// A device-independent bitmap from RT_BITMAP. Null with ERROR_RESOURCE_NAME_NOT_FOUND, or
// ERROR_INVALID_DATA for a damaged bitmap.
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// A module's icon (RT_GROUP_ICON, an icon file's bytes): its image nearest SM_CXICON pixels, the
// same icon for every call; a null module gives the system icons (IDI_*). Null with
// ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_INVALID_DATA when none of its images decodes.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// Frees an icon made from bitmaps or loaded by LoadImage without LR_SHARED; LoadIcon's icons
// stay with their module.
BOOL DestroyIcon(HICON hIcon);

typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;
// An icon of the colour bitmap's size holding a copy of its pixels: a colour bitmap with alpha
// keeps it, else the mask's set (non-black) pixels are transparent. Null with
// ERROR_INVALID_PARAMETER without a mask or a colour bitmap, or for a bad bitmap; the bitmaps
// stay the caller's.
HICON CreateIconIndirect(PICONINFO piconinfo);
// Blends an icon's pixels onto the DC in its own size with its top-left at (X, Y); FALSE for a
// null DC or an icon without pixels.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008
// DrawIcon scaled to cxWidth x cyWidth (0: the icon's own size, or SM_CXICON with
// DI_DEFAULTSIZE); the animation step and the flicker-free brush are not used. FALSE as DrawIcon.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// A new colour bitmap (32 bits, straight colours with alpha) and mask (1 bit, set where
// transparent) of the icon's pixels, the caller's to delete; the hot spot is the icon's centre.
// FALSE with ERROR_INVALID_PARAMETER for a handle that is not an icon's.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DestroyCursor(HCURSOR hCursor);
// IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR from a module; LR_LOADFROMFILE is not supported
// (ERROR_NOT_SUPPORTED). An icon is the image nearest cx pixels a side (0: SM_CXICON), in its
// own size; a new one the caller destroys, or with LR_SHARED the one LoadIcon would share.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
#define LoadBitmap LoadBitmapW
#define LoadIcon LoadIconW
#define LoadImage LoadImageW
