#include "servers/qvchart/control/ChartHost.h"

#include "libs/qvow/session/Session.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/canvas/CanvasHost.h"

#include <cmath>

namespace qvchart {

CChartHost::CChartHost(CChartBuild& chart) : m_chart(chart)
{
    m_session = qvo::qvow_startup().get<LONG>(0);
    m_canvas = std::make_unique<IMP_qvow_host>();
    m_canvas->setup();
}

CChartHost::~CChartHost()
{
    m_canvas.reset();
    qvo::qvow_shutdown(m_session);
}

void CChartHost::ClearContent() { m_canvas->begin_rebuild(); }

void CChartHost::TakeRoot(IDrawing* root) { m_canvas->add_root_group(root); }

void CChartHost::TakePlotArea(CChartPlotArea& plot) { m_canvas->add_plot_area(plot); }

void CChartHost::TakeLegend(CChartLegend& legend) { m_canvas->add_legend(legend); }

void CChartHost::AddTextLayer(IDrawing* text, const char16_t* name) { m_canvas->add_title(text, name); }

void CChartHost::FinishRebuild() { m_canvas->end_rebuild(); }

void CChartHost::Resize(float width, float height)
{
    const SIZE extent{LONG(std::lround(width)), LONG(std::lround(height))};
    // The control's extent (hundredths of a millimetre) in screen pixels.
    HDC screen = ::GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const SIZE himetric = m_chart.Extent();
    const RECT pixels{0, 0, LONG(std::lround(himetric.cx * (dpiX > 0 ? dpiX : 96) / 2540.0)),
                      LONG(std::lround(himetric.cy * (dpiY > 0 ? dpiY : 96) / 2540.0))};
    // The render pass without a device records a metafile that nobody reads: it is freed here.
    if (const INT_PTR recorded = m_canvas->resize(extent, pixels))
        DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(recorded));
}

void CChartHost::Draw(HDC dc, const SIZE* size, const RECT* bounds, bool metafile)
{
    if (!dc || !size || !bounds || size->cx <= 0 || size->cy <= 0)
        return;
    m_canvas->draw(dc, *size, *bounds, metafile);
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
