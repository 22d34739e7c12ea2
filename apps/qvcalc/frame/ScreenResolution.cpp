#include "apps/qvcalc/frame/ScreenResolution.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <atomic>

namespace {

std::atomic<int> g_x{96}, g_y{96};

} // namespace

void ReadScreenResolution()
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (!dc)
        return;
    const int x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(desktop, dc);
    if (x > 0)
        g_x = x;
    if (y > 0)
        g_y = y;
}

int GetScreenResolutionX()
{
    return g_x;
}

int GetScreenResolutionY()
{
    return g_y;
}
