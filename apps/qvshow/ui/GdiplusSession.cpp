/*
 * Holds the process's one GDI+ token behind a lock, with zero meaning not running, so a repeated
 * start or stop does nothing.
 */
#include "apps/qvshow/ui/GdiplusSession.h"

#include "platform/gdi/GdiPlus.h"

#include <mutex>

namespace qvshow {

namespace {
std::mutex g_lock;
ULONG_PTR g_token = 0;
} // namespace

void StartGdiplus()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_token)
        return;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // A failed start leaves g_token at zero, so the next call tries again.
    if (GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok)
        g_token = token;
}

void StopGdiplus()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_token)
        return;
    GdiplusShutdown(g_token);
    g_token = 0;
}

bool GdiplusStarted()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_token != 0;
}

} // namespace qvshow
