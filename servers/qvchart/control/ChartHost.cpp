#include "servers/qvchart/control/ChartHost.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>

namespace qvchart {

void CChartHost::Draw(HDC dc, const SIZE* size, const RECT* bounds, bool)
{
    if (!dc || !size || !bounds || size->cx <= 0 || size->cy <= 0)
        return;
    // The chart's own graphics object carries its drawing settings; a fresh one otherwise.
    IGraphics* g = nullptr;
    if (IUnknown* own = m_chart.GraphicsObject())
        own->QueryInterface(IID_IGraphics, reinterpret_cast<void**>(&g));
    if (!g && (FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics,
                                       reinterpret_cast<void**>(&g))) ||
               !g))
        return;
    g->SetHDC(dc);
    _tagAARect_i logical{0, 0, float(size->cx), float(size->cy)};
    g->SetupViewportEx(bounds, &logical);
    g->LoadIdentity();
    if (IDrawing* root = m_chart.RootDrawing())
        root->Draw(g);
    if (CChartPlotArea* plot = m_chart.PlotAreaObject())
        plot->Draw(g);
    if (CChartLegend* legend = m_chart.Legend())
        legend->Draw(g);
    for (int i = 0; i < 3; ++i)
        if (CChartTitle* title = m_chart.Title(i))
            title->Draw(g);
    g->SetHDC(nullptr);
    g->Release();
}

HENHMETAFILE CChartHost::RenderEnhMetafile(const SIZE* size, const RECT* bounds)
{
    if (!size || !bounds)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    // The frame is in hundredths of a millimetre.
    RECT frame{0, 0, LONG(std::lround((bounds->right - bounds->left) * 2540.0 / (dpiX > 0 ? dpiX : 96))),
               LONG(std::lround((bounds->bottom - bounds->top) * 2540.0 / (dpiY > 0 ? dpiY : 96)))};
    HDC meta = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    ::ReleaseDC(nullptr, screen);
    if (!meta)
        return nullptr;
    Draw(meta, size, bounds, true);
    return CloseEnhMetaFile(meta);
}

bool CChartHost::WindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }

} // namespace qvchart
