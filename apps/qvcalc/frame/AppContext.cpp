#include "apps/qvcalc/frame/AppContext.h"

#include "platform/gdi/Gdi.h"

#include <mutex>

namespace {

CSAppContext g_context;

} // namespace

const CSAppContext& GetAppContext()
{
    return g_context;
}

void SetAppContext(CWinApp* app, int program)
{
    g_context.app = app;
    g_context.program = program;
}

void ClearAppContextApplication()
{
    g_context.app = nullptr;
}

HDC GetScreenInformationContext()
{
    // Never deleted: measurements may run until the process ends.
    static HDC ic = nullptr;
    static std::once_flag made;
    std::call_once(made, [] { ic = ::CreateICW(u"DISPLAY", nullptr, nullptr, nullptr); });
    return ic;
}
