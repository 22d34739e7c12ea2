#include "libs/qvctrls/palette/FoGlobal.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/SysInfo.h"

FO_GLOBAL gfxData;

namespace {
DWORD majorVersion(DWORD* platform = nullptr)
{
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(&v))
        return 0;
    if (platform)
        *platform = v.dwPlatformId;
    return v.dwMajorVersion;
}
} // namespace

namespace {
// The metrics of frames and edges. The screen's size is left to the first use: asked while the
// library loads, it would open the display before the program knows whether it shows a window
// (a print shows none).
void readEdgeMetrics(FO_GLOBAL& g)
{
    g.cxEdge = GetSystemMetrics(SM_CXEDGE);
    g.cyEdge = GetSystemMetrics(SM_CYEDGE);
    g.cxBorder = GetSystemMetrics(SM_CXBORDER);
    g.cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
    g.cxFrame = GetSystemMetrics(SM_CXFRAME);
    g.cyFrame = GetSystemMetrics(SM_CYFRAME);
    g.cxDlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
}
} // namespace

FO_GLOBAL::FO_GLOBAL()
{
    readEdgeMetrics(*this);
    OnSysColorChange();
    DWORD platform = 0;
    DWORD major = majorVersion(&platform);
    isOldNT = platform == VER_PLATFORM_WIN32_NT && major < 5;
}

FO_GLOBAL::~FO_GLOBAL() = default;

FO_GLOBAL& FO_GLOBAL::operator=(const FO_GLOBAL& other) = default;

void FO_GLOBAL::OnSysColorChange()
{
    clrBtnFace = GetSysColor(COLOR_BTNFACE);
    clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
    clrBtnText = GetSysColor(COLOR_BTNTEXT);
    clr3DDkShadow = GetSysColor(COLOR_3DDKSHADOW);
    clr3DShadow = GetSysColor(COLOR_BTNSHADOW);
    clr3DHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    clr3DLight = GetSysColor(COLOR_3DLIGHT);
    // No system colour: the shared instance's value, black unless someone set it.
    clrInnerFrame = this == &gfxData ? clrInnerFrame : gfxData.clrInnerFrame;
    clrActiveCaption = GetSysColor(COLOR_ACTIVECAPTION);
    clrInactiveCaption = GetSysColor(COLOR_INACTIVECAPTION);
    clrInactiveCaptionText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    clrDesktop = GetSysColor(COLOR_BACKGROUND);
    clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
    clrHilite = GetSysColor(COLOR_HIGHLIGHT);
    clrWindowText = GetSysColor(COLOR_WINDOWTEXT);
    clrGrayText = GetSysColor(COLOR_GRAYTEXT);
    clrHiliteText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    clrHotLight = majorVersion() >= 5 ? GetSysColor(COLOR_HOTLIGHT) : RGB(0, 0, 255);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    bitsPerPixel = screen ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    if (screen)
        DeleteDC(screen);
}

void FO_GLOBAL::OnUpdateMetrics()
{
    readEdgeMetrics(*this);
    cxScreen = GetSystemMetrics(SM_CXSCREEN);
    cyScreen = GetSystemMetrics(SM_CYSCREEN);
}

CSize FO_GLOBAL::GetScreenDimensions()
{
    OnUpdateMetrics();
    return CSize(cxScreen, cyScreen);
}
